#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace soramado::test {

// Sends bytes to 127.0.0.1:port over plain TCP and returns all that comes back until the
// server closes or `limit` passes; for requests a real client would not send.
std::string rawExchange(std::uint16_t port, std::string_view request,
                        std::chrono::milliseconds limit = std::chrono::milliseconds(3000));

}  // namespace soramado::test
