/*
 * Builds HTTP/1.1 answer bytes as plain strings for handlers to write. httpAnswer copies the
 * caller's headers, appends a Content-Length computed from the body and puts the body after the
 * head that httpAnswerHead builds; chunked frames body parts on their own.
 */
#include "loopback/HttpAnswer.h"

#include <cstdio>

namespace soramado::loopback {

std::string_view reasonPhrase(int status) {
    switch (status) {
    case 100: return "Continue";
    case 102: return "Processing";
    case 103: return "Early Hints";
    case 200: return "OK";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 500: return "Internal Server Error";
    // Any status not listed gets this generic phrase, so the status line stays well formed
    // whatever code is passed.
    default: return "Status";
    }
}

std::string httpAnswerHead(int status, const HeaderList& headers) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reasonPhrase(status)) + "\r\n";
    for (const auto& [name, value] : headers) head.append(name).append(": ").append(value).append("\r\n");
    return head + "\r\n";
}

std::string httpAnswer(int status, std::string_view body, const HeaderList& headers) {
    HeaderList all = headers;
    all.emplace_back("Content-Length", std::to_string(body.size()));
    return httpAnswerHead(status, all) + std::string(body);
}

std::string chunked(const std::vector<std::string_view>& parts) {
    std::string out;
    for (const auto part : parts) {
        // An empty part is skipped because a zero-size chunk would end the body early; {"ab", "",
        // "xyz"} gives "2\r\nab\r\n3\r\nxyz\r\n0\r\n\r\n".
        if (part.empty()) continue;
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", part.size());
        out += size;
        out += part;
        out += "\r\n";
    }
    return out + "0\r\n\r\n";
}

}  // namespace soramado::loopback
