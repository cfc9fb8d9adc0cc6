/*
 * Checks feedTextFromBody, which turns a raw response body into FeedText. Every CR and LF is
 * removed wherever it stands, a single leading UTF-8 byte order mark is dropped, and all other
 * bytes are kept. The result keeps at least FeedText::kPadding spare bytes of capacity. A moved-in
 * body whose capacity already allows that padding is reused rather than copied, and bytes that are
 * not valid UTF-8 raise an AppError of kind EEncodingError.
 */
#include "common/AppError.h"
#include "common/FeedBody.h"
#include "common/TextDecoding.h"

#include <gtest/gtest.h>

#include <string>

namespace soramado {
namespace {

struct BodyCase {
    std::string body;
    std::string text;
};

TEST(FeedBodyTest, TakesOutEveryLineBreakAndKeepsEverythingElse) {
    const BodyCase cases[] = {
        {"A\r\nB\r\nC\r\n", "ABC"},
        {"A\r\nB\r\nC\r\n\r\n", "ABC"},
        {"A\r\nB\r\nC\r\r\n\n", "ABC"},
        {"A\rB\nC", "ABC"},
        {"A\n\nB\r\rC\r\n\r\nD", "ABCD"},
        {"\r\n\r\n", ""},
        {" \tA \t\r\n\t B\t ", " \tA \t\t B\t "},
        {"{\"t\":\"a\\nb\\r\\n\"}\n", "{\"t\":\"a\\nb\\r\\n\"}"},
        {"{\"t\":\"raw\nbreak\"}", "{\"t\":\"rawbreak\"}"},
        {"\xEF\xBB\xBF{}", "{}"},
        {"\xEF\xBB\xBF", ""},
        {"", ""},
        {"\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
        {"\xE3\x81\x82\r\n\xF0\x9F\x98\x80", "\xE3\x81\x82\xF0\x9F\x98\x80"},
    };
    for (const auto& [body, expected] : cases) {
        SCOPED_TRACE(body);
        // Copied from the body, and made of the body's own bytes.
        for (const FeedText& text : {feedTextFromBody(body), feedTextFromBody(std::string(body))}) {
            EXPECT_EQ(text.view(), expected);
            EXPECT_GE(text.capacity(), text.size() + FeedText::kPadding);
        }
    }
}

TEST(FeedBodyTest, KeepsTheBodysOwnBytesWhenTheyHaveRoomForThePadding) {
    std::string body = "\xEF\xBB\xBF{\"corners\":\r\n[]}";
    // The reserve gives room for the padding, so the moved string's buffer can become the text's
    // buffer.
    body.reserve(body.size() + FeedText::kPadding);
    const char* bytes = body.data();
    const FeedText text = feedTextFromBody(std::move(body));
    EXPECT_EQ(text.view(), "{\"corners\":[]}");
    // The pointer is unchanged although the BOM and the CRLF are gone, so the bytes were shifted
    // within the same buffer.
    EXPECT_EQ(text.data(), bytes) << "the body was copied";
}

TEST(FeedBodyTest, RefusesBytesThatAreNotUtf8) {
    // The cases are a lone truncated sequence, an encoded surrogate and bytes that are not UTF-8
    // at all. The last literal becomes "\xFF\xFE{", because building a std::string from a char
    // pointer stops at the embedded NUL.
    for (const std::string body : {"\x93\xFA\x96\x7B", "ok\xC3", "\xED\xA0\x80", "\xFF\xFE{\0}"}) {
        SCOPED_TRACE(body);
        for (const bool taken : {false, true}) {
            try {
                if (taken) feedTextFromBody(std::string(body));
                else feedTextFromBody(body);
                ADD_FAILURE() << "accepted";
            } catch (const AppError& error) {
                EXPECT_EQ(error.kindName(), "EEncodingError");
                EXPECT_EQ(error.message(), text::invalidUtf8Message());
            }
        }
    }
}

}  // namespace
}  // namespace soramado
