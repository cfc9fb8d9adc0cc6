#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace soramado::loopback {

// "%XX" escapes turned into their bytes; nullopt when an escape is cut short or not hex.
std::optional<std::string> percentDecoded(std::string_view text);

}  // namespace soramado::loopback
