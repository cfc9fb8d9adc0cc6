#pragma once

#include <string_view>
#include <vector>

namespace soramado {

// `utf8` as UTF-16, written into `buffer`, which grows when it is too small; the view lasts
// until the buffer is used again. The input must be valid UTF-8 (the JSON parser has checked
// it). Reusing one buffer, converting a title allocates nothing once the buffer is big enough.
std::u16string_view utf8ToUtf16(std::string_view utf8, std::vector<char16_t>& buffer);

}  // namespace soramado
