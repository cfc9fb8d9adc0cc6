/*
 * Turns a raw request head into a Request and answers header questions on it. parseRequestHead
 * splits the request line at its first and last spaces, then reads "name: value" lines up to the
 * blank line and trims blanks around each value.
 */
#include "loopback/Request.h"

#include "common/AsciiText.h"

namespace soramado::loopback {

std::optional<std::string> Request::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (ascii::equalsIgnoringCase(key, name)) return value;
    return std::nullopt;
}

bool Request::wantsClose() const {
    const auto connection = header("Connection");
    if (connection) return ascii::equalsIgnoringCase(*connection, "close");
    // With no Connection header, HTTP/1.0 closes and any other version stays open; a header with
    // any value other than "close" keeps the connection open.
    return version == "HTTP/1.0";
}

std::optional<Request> parseRequestHead(std::string_view head) {
    Request request;
    request.rawHead = std::string(head);
    std::size_t lineEnd = head.find("\r\n");
    if (lineEnd == std::string_view::npos) return std::nullopt;
    const std::string_view line = head.substr(0, lineEnd);
    const std::size_t firstSpace = line.find(' ');
    const std::size_t lastSpace = line.rfind(' ');
    // The two spaces must differ: "GET /a HTTP/1.1" gives method "GET", target "/a" and version
    // "HTTP/1.1", while a line with a single space is rejected.
    if (firstSpace == std::string_view::npos || lastSpace == firstSpace) return std::nullopt;
    request.method = std::string(line.substr(0, firstSpace));
    request.target = std::string(line.substr(firstSpace + 1, lastSpace - firstSpace - 1));
    request.version = std::string(line.substr(lastSpace + 1));
    if (request.method.empty() || request.target.empty() || !request.version.starts_with("HTTP/")) return std::nullopt;

    std::size_t pos = lineEnd + 2;
    while (pos < head.size()) {
        lineEnd = head.find("\r\n", pos);
        if (lineEnd == std::string_view::npos) return std::nullopt;
        const std::string_view field = head.substr(pos, lineEnd - pos);
        pos = lineEnd + 2;
        if (field.empty()) break;
        const std::size_t colon = field.find(':');
        if (colon == std::string_view::npos || colon == 0) return std::nullopt;
        request.headers.emplace_back(std::string(field.substr(0, colon)),
                                     std::string(ascii::trimBlanks(field.substr(colon + 1))));
    }
    return request;
}

}  // namespace soramado::loopback
