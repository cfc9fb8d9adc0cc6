#include "common/AppError.h"
#include "common/FeedBody.h"
#include "common/TextDecoding.h"

#include <gtest/gtest.h>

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
        const FeedText text = feedTextFromBody(body);
        EXPECT_EQ(text.view(), expected);
        EXPECT_GE(text.capacity(), text.size() + FeedText::kPadding);
    }
}

TEST(FeedBodyTest, RefusesBytesThatAreNotUtf8) {
    for (const std::string body : {"\x93\xFA\x96\x7B", "ok\xC3", "\xED\xA0\x80", "\xFF\xFE{\0}"}) {
        SCOPED_TRACE(body);
        try {
            feedTextFromBody(body);
            ADD_FAILURE() << "accepted";
        } catch (const AppError& error) {
            EXPECT_EQ(error.kindName(), "EEncodingError");
            EXPECT_EQ(error.message(), text::invalidUtf8Message());
        }
    }
}

}  // namespace
}  // namespace soramado
