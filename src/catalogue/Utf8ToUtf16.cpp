#include "catalogue/Utf8ToUtf16.h"

#include <algorithm>

namespace soramado {

std::u16string_view utf8ToUtf16(std::string_view utf8, std::vector<char16_t>& buffer) {
    // Never more UTF-16 units than UTF-8 bytes. The buffer only grows, and rarely, so a
    // title costs no call into the allocator or the string library.
    if (buffer.size() < utf8.size()) buffer.resize(std::max(utf8.size(), 2 * buffer.size()));
    // The source and the buffer never overlap; saying so lets the compiler keep the loop tight.
    char16_t* __restrict const start = buffer.data();
    char16_t* __restrict target = start;
    const auto* __restrict p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = p + utf8.size();
    while (p < end) {
        const unsigned lead = *p;
        if (lead < 0x80) {
            *target++ = char16_t(lead);
            p += 1;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            *target++ = char16_t((lead & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
            p += 3;
        } else if (lead < 0xE0) {
            *target++ = char16_t((lead & 0x1F) << 6 | (p[1] & 0x3F));
            p += 2;
        } else {
            const char32_t code = char32_t(lead & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 |
                                  char32_t(p[2] & 0x3F) << 6 | char32_t(p[3] & 0x3F);
            *target++ = char16_t(0xD800 + ((code - 0x10000) >> 10));
            *target++ = char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
            p += 4;
        }
    }
    return {start, static_cast<std::size_t>(target - start)};
}

}  // namespace soramado
