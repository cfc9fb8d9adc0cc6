#include "Utf8ToUtf16.h"

#include <cstdint>
#include <cstring>

namespace soramado {

void utf8ToUtf16(std::string_view utf8, std::u16string& out) {
    // Never more UTF-16 units than UTF-8 bytes.
    out.resize(utf8.size());
    char16_t* target = out.data();
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = p + utf8.size();
    // Titles mix runs of ASCII with runs of three-byte characters (kana, kanji); each run gets
    // its own tight loop, so branches mispredict only where a run changes.
    while (p < end) {
        while (end - p >= 8) {
            std::uint64_t block;
            std::memcpy(&block, p, 8);
            if (block & 0x8080808080808080u) break;
            for (int i = 0; i < 8; ++i) target[i] = p[i];
            target += 8;
            p += 8;
        }
        while (p < end && *p < 0x80) *target++ = *p++;
        while (p < end && (*p & 0xF0) == 0xE0) {
            *target++ = char16_t((p[0] & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
            p += 3;
        }
        if (p == end || *p < 0x80 || (*p & 0xF0) == 0xE0) continue;
        if (*p < 0xE0) {
            *target++ = char16_t((p[0] & 0x1F) << 6 | (p[1] & 0x3F));
            p += 2;
        } else {
            const char32_t code = char32_t(p[0] & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 |
                                  char32_t(p[2] & 0x3F) << 6 | char32_t(p[3] & 0x3F);
            *target++ = char16_t(0xD800 + ((code - 0x10000) >> 10));
            *target++ = char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
            p += 4;
        }
    }
    out.resize(static_cast<std::size_t>(target - out.data()));
}

}  // namespace soramado
