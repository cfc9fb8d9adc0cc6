#include "loopback/Request.h"

#include <algorithm>
#include <cctype>

namespace soramado::loopback {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<std::string> Request::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (equalsIgnoringCase(key, name)) return value;
    return std::nullopt;
}

bool Request::wantsClose() const {
    const auto connection = header("Connection");
    if (connection) return equalsIgnoringCase(*connection, "close");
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
    if (firstSpace == std::string_view::npos || lastSpace == firstSpace) return std::nullopt;
    request.method = std::string(line.substr(0, firstSpace));
    request.target = std::string(line.substr(firstSpace + 1, lastSpace - firstSpace - 1));
    request.version = std::string(line.substr(lastSpace + 1));
    if (request.method.empty() || request.target.empty() || !request.version.starts_with("HTTP/"))
        return std::nullopt;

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
                                     std::string(trim(field.substr(colon + 1))));
    }
    return request;
}

}  // namespace soramado::loopback
