#pragma once

#include <string>
#include <string_view>

namespace soramado::demo {

// Builds JSON text member by member, keeping the order the members are added in: the
// new-arrivals feed is read by member position, so a map-based writer will not do.
class JsonWriter {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    // A member name inside an object; the value follows.
    JsonWriter& key(std::string_view name);
    JsonWriter& value(std::string_view text);
    JsonWriter& value(long long number);
    JsonWriter& member(std::string_view name, std::string_view text) { return key(name).value(text); }
    JsonWriter& member(std::string_view name, long long number) { return key(name).value(number); }

    const std::string& text() const noexcept { return text_; }

private:
    void separate();

    std::string text_;
    bool needComma_ = false;
};

// `text` (UTF-8) as a JSON string literal, quotes included.
std::string jsonQuoted(std::string_view text);

}  // namespace soramado::demo
