#pragma once

#include "common/FeedText.h"

#include <QString>
#include <QStringDecoder>
#include <simdjson.h>

#include <optional>
#include <string_view>

// A second reading of a feed with simdjson's DOM parser, which validates the whole document
// and keeps members in document order. Where it accepts a feed, the walks under test must
// give exactly what the rules below give.
namespace soramado::fuzz {

// How a member reads as text: a string as itself, null as empty text, a container as
// nothing (passed over), a number or boolean as a cast error.
struct MemberText {
    enum Kind { Text, Container, CastError } kind;
    QString text;
};

inline MemberText memberText(simdjson::dom::element value) {
    switch (value.type()) {
    case simdjson::dom::element_type::STRING: {
        const std::string_view text = value.get_string().value_unsafe();
        // Exactly the string's characters: a leading U+FEFF is text here, not a mark.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        return {MemberText::Text, decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())))};
    }
    case simdjson::dom::element_type::NULL_VALUE: return {MemberText::Text, {}};
    case simdjson::dom::element_type::OBJECT:
    case simdjson::dom::element_type::ARRAY: return {MemberText::Container, {}};
    default: return {MemberText::CastError, {}};
    }
}

inline bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The root's array named `name` (ASCII case ignored, the first such member decides), or
// nothing; `parsed` is false when the DOM parser refuses the feed.
struct RootArray {
    bool parsed = false;
    std::optional<simdjson::dom::array> array;
};

inline RootArray rootArray(simdjson::dom::parser& parser, const FeedText& feed, std::string_view name) {
    RootArray out;
    simdjson::dom::element root;
    if (parser.parse(feed.data(), feed.size(), true).get(root)) return out;
    out.parsed = true;
    simdjson::dom::object object;
    if (root.get_object().get(object)) return out;
    for (auto [key, value] : object) {
        if (!equalsIgnoringAsciiCase(key, name)) continue;
        simdjson::dom::array array;
        if (!value.get_array().get(array)) out.array = array;
        return out;
    }
    return out;
}

}  // namespace soramado::fuzz
