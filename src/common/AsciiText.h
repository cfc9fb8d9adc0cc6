#pragma once

#include <algorithm>
#include <string>
#include <string_view>

// Small helpers for protocol text (header names, cookie attributes, URL schemes, JSON member
// names): ASCII letters only, whatever the process's locale says about other bytes.
namespace soramado::ascii {

constexpr char toLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string lowerCase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), toLower);
    return out;
}

constexpr bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return toLower(x) == toLower(y); });
}

constexpr bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

constexpr bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Spaces and tabs taken off both ends, as around a header value or a cookie attribute.
constexpr std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// As trimBlanks, and the line's own CR and LF taken off its end too: for a header line as
// libcurl hands it over, break included.
constexpr std::string_view trimBlanksAndLineEnd(std::string_view s) {
    s = trimBlanks(s);
    while (!s.empty() && (isBlank(s.back()) || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

}  // namespace soramado::ascii
