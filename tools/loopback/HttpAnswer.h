#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace soramado::loopback {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// A whole HTTP/1.1 answer with Content-Length: status line, the given headers, the body.
std::string httpAnswer(int status, std::string_view body, const HeaderList& headers = {});

// Only the status line and headers, through the blank line; the caller writes the body.
std::string httpAnswerHead(int status, const HeaderList& headers);

// The body in chunked transfer coding, one chunk per part, with the last chunk.
std::string chunked(const std::vector<std::string_view>& parts);

std::string_view reasonPhrase(int status);

}  // namespace soramado::loopback
