#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace soramado::loopback {

// One HTTP request as the server received it.
struct Request {
    // The request line and headers exactly as they arrived, through the blank line.
    std::string rawHead;
    std::string method;
    std::string target;
    std::string version;
    // In the order they were sent; names as sent.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // On TLS connections: the protocol ("TLSv1.2"), the server name the client sent (SNI)
    // and the protocol agreed by ALPN, each empty when there was none.
    std::string tlsVersion;
    std::string serverName;
    std::string alpn;

    // The first header of that name, compared without regard to case.
    std::optional<std::string> header(std::string_view name) const;
    bool wantsClose() const;
};

// Parses a request head (through the blank line); nullopt when it is not a well-formed head.
std::optional<Request> parseRequestHead(std::string_view head);

}  // namespace soramado::loopback
