#pragma once

#include "loopback/LoopbackServer.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace soramado::loopback {

// A handler that answers GET and HEAD with the files under `root`, keeping the connection
// open between requests, so that players can fetch a stream from it. Anything that is not a
// regular file inside `root` is 404.
LoopbackServer::Handler serveDirectory(std::filesystem::path root);

// The file a request target names inside `root`, or nullopt when the target is malformed
// or leads outside `root` ("..", encoded or not, absolute paths, links that point out).
std::optional<std::filesystem::path> resolveInside(const std::filesystem::path& root, std::string_view target);

std::string_view contentTypeFor(const std::filesystem::path& file);

}  // namespace soramado::loopback
