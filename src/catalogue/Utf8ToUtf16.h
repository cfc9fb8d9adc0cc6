#pragma once

#include <string>
#include <string_view>

namespace soramado {

// Replaces `out` with `utf8` as UTF-16. The input must be valid UTF-8 (the JSON parser has
// checked it); `out` keeps its capacity, so a reused buffer stops allocating once it is big
// enough for the longest text.
void utf8ToUtf16(std::string_view utf8, std::u16string& out);

}  // namespace soramado
