#pragma once

#include "common/FeedText.h"

#include <simdjson.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

namespace soramado {

// One On-Demand walk over kept feed text, read in place. Every parse error surfaces as an
// AppError at the point the walk meets it, so a caller keeps whatever it listed before.
class FeedReader {
public:
    // The largest feed whose parser is kept for the next walk on the same thread.
    static constexpr std::size_t kSpareParserCapacity = std::size_t{1} << 20;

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
        if (readsInPlace(token)) return token.substr(1, token.size() - 2);
        return readOtherText(value);
    }

    // Whether readText takes a value of this raw token straight from the feed text. Any other
    // string, null, true or false is read through the parser, which moves the walk on past it.
    static bool readsInPlace(std::string_view token) {
        return token.size() >= 2 && token.front() == '"' && token.back() == '"' &&
               token.find('\\') == std::string_view::npos;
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
    // Borrowed from the thread's spare parser while this walk runs: reusing the buffers of the
    // last series feed spares faulting in fresh pages for every listing. A parser grown for a
    // larger feed (the new arrivals, read once into their index) is given back to the system
    // instead: its buffers take almost six times the feed's size. Only the buffers carry over, never
    // any state of a walk.
    std::unique_ptr<simdjson::ondemand::parser> parser_;
    simdjson::ondemand::document document_;
    bool iterating_ = false;  // a document exists to ask for the error's place
};

}  // namespace soramado
