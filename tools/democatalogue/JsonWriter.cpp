/*
 * Appends JSON tokens to one string in call order, with needComma_ recording whether the last
 * thing written was a complete value, so that the next begin, key or value is preceded by a comma.
 * key leaves the flag cleared, so the value after it follows the colon directly. No structure is
 * checked: the caller must balance each begin with its end.
 */
#include "democatalogue/JsonWriter.h"

#include <cstdio>

namespace soramado::demo {

std::string jsonQuoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

void JsonWriter::separate() {
    if (needComma_) text_ += ',';
    needComma_ = false;
}

JsonWriter& JsonWriter::beginObject() {
    separate();
    text_ += '{';
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    // No separate here, because a closing bracket never takes a comma; setting the flag makes the
    // finished container a value that the next sibling is separated from.
    text_ += '}';
    needComma_ = true;
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    separate();
    text_ += '[';
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    text_ += ']';
    needComma_ = true;
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    separate();
    text_ += jsonQuoted(name);
    text_ += ':';
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
    separate();
    text_ += jsonQuoted(text);
    needComma_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(long long number) {
    separate();
    text_ += std::to_string(number);
    needComma_ = true;
    return *this;
}

}  // namespace soramado::demo
