#pragma once

#include "common/FeedText.h"

#include <simdjson.h>

#include <memory>
#include <optional>
#include <string_view>

namespace soramado {

// One On-Demand walk over kept feed text, read in place. Every parse error surfaces as an
// AppError at the point the walk meets it, so a caller keeps whatever it listed before.
class FeedReader {
public:
    explicit FeedReader(const FeedText& feed);
    ~FeedReader();
    FeedReader(const FeedReader&) = delete;
    FeedReader& operator=(const FeedReader&) = delete;

    // The array held by the root member `name`, compared without ASCII case; the first such
    // member decides. Empty when the root is not an object or the member is no array.
    std::optional<simdjson::ondemand::array> rootArray(std::string_view name);

    // A string's text (valid until the next string is read), empty text for null, nothing for
    // an object or array (left unread). A number, true or false throws EInvalidCast.
    std::optional<std::string_view> readText(simdjson::ondemand::value& value) {
        // Strings are the common case, and most hold no escape: those are read straight from
        // the feed text instead of being copied out first. (A token ends at the next
        // structural character, so a string followed by white space takes the long way.)
        std::string_view token = value.raw_json_token();
        if (token.size() >= 2 && token.front() == '"' && token.back() == '"' &&
            token.find('\\') == std::string_view::npos)
            return token.substr(1, token.size() - 2);
        return readOtherText(value);
    }

    simdjson::ondemand::json_type typeOf(simdjson::ondemand::value& value);

    // The value as an object, or nothing (left unread) when it is something else.
    std::optional<simdjson::ondemand::object> objectOf(simdjson::ondemand::value& value);

    template <typename T>
    T take(simdjson::simdjson_result<T>&& result) {
        T out;
        if (const auto error = std::move(result).get(out)) throwSyntaxError(error);
        return out;
    }
    void check(simdjson::error_code error) {
        if (error) throwSyntaxError(error);
    }

    [[noreturn]] void throwSyntaxError(simdjson::error_code error);

private:
    std::optional<std::string_view> readOtherText(simdjson::ondemand::value& value);

    const FeedText& feed_;
    // Borrowed from the thread's spare parser while this walk runs: a kept feed is parsed on
    // every search, and reusing the parser's buffers spares faulting in megabytes of fresh
    // pages each time. Only the buffers carry over, never any state of a walk.
    std::unique_ptr<simdjson::ondemand::parser> parser_;
    simdjson::ondemand::document document_;
    bool iterating_ = false;  // a document exists to ask for the error's place
};

}  // namespace soramado
