#pragma once

#include "common/AppError.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>

// What every fuzz target shares: a failed property aborts with its reason (libFuzzer then
// saves the input), and only AppError of an expected kind may leave a parser.
namespace soramado::fuzz {

[[noreturn]] inline void fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "PROPERTY FAILED: %s %s\n", what, detail.c_str());
    std::abort();
}

inline void check(bool holds, const char* what, const std::string& detail = {}) {
    if (!holds) fail(what, detail);
}

inline void checkKind(const AppError& error, std::initializer_list<std::string_view> kinds) {
    for (std::string_view kind : kinds)
        if (error.kindName() == kind) return;
    fail("unexpected AppError kind", error.kindName() + ": " + error.what());
}

// Runs `work`; an AppError must be of one of `kinds`, anything else thrown is a fault.
// Returns the AppError's kind, or "" when `work` returned.
template <typename Work>
std::string runExpecting(std::initializer_list<std::string_view> kinds, Work&& work) {
    try {
        work();
    } catch (const AppError& error) {
        checkKind(error, kinds);
        return error.kindName();
    } catch (const std::exception& error) {
        fail("exception other than AppError", error.what());
    } catch (...) {
        fail("non-standard exception");
    }
    return {};
}

// Strict UTF-8 by the Unicode definition (no overlongs, no surrogates, nothing past
// U+10FFFF), written out byte by byte as an oracle independent of the code under test.
inline bool isStrictUtf8(std::string_view bytes) {
    std::size_t i = 0;
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const auto continuation = [&](std::size_t k, unsigned char low = 0x80, unsigned char high = 0xBF) {
        return k < bytes.size() && at(k) >= low && at(k) <= high;
    };
    while (i < bytes.size()) {
        const unsigned char b = at(i);
        if (b < 0x80) {
            i += 1;
        } else if (b >= 0xC2 && b <= 0xDF) {
            if (!continuation(i + 1)) return false;
            i += 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            const unsigned char low = b == 0xE0 ? 0xA0 : 0x80;
            const unsigned char high = b == 0xED ? 0x9F : 0xBF;
            if (!continuation(i + 1, low, high) || !continuation(i + 2)) return false;
            i += 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            const unsigned char low = b == 0xF0 ? 0x90 : 0x80;
            const unsigned char high = b == 0xF4 ? 0x8F : 0xBF;
            if (!continuation(i + 1, low, high) || !continuation(i + 2) || !continuation(i + 3)) return false;
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

inline std::string_view withoutUtf8Bom(std::string_view bytes) {
    return bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
}

inline bool hasLineBreak(const QString& text) { return text.contains(u'\r') || text.contains(u'\n'); }

// Fuzz bytes read as UTF-16 code units, lone surrogates included: any QString a caller may hold.
inline QString utf16Of(std::string_view bytes) {
    QString out;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        out.append(
            QChar(char16_t(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return out;
}

// Splits fuzz input at the first occurrence of `separator`; the rest is empty without one.
inline std::pair<std::string_view, std::string_view> splitAt(std::string_view bytes, char separator) {
    const auto at = bytes.find(separator);
    if (at == std::string_view::npos) return {bytes, {}};
    return {bytes.substr(0, at), bytes.substr(at + 1)};
}

inline std::string show(const QString& text) { return text.toStdString(); }

}  // namespace soramado::fuzz
