/*
 * Serves files from a directory tree as HTTP answers. resolveInside maps a request target to a
 * path under the canonical root and refuses escapes, and contentTypeFor picks the media type by
 * extension. The handler from serveDirectory ties the two together and streams the file in 64 KiB
 * pieces after a head that carries its size.
 */
#include "loopback/ServeDirectory.h"

#include "loopback/HttpAnswer.h"
#include "loopback/PercentDecoding.h"

#include <fstream>

namespace soramado::loopback {

namespace {

// Compares element by element, so root "/srv/a" does not contain "/srv/ab/x", because "ab" differs
// from "a" where a string prefix test would match.
bool isInside(const std::filesystem::path& root, const std::filesystem::path& candidate) {
    auto rootIt = root.begin();
    auto it = candidate.begin();
    for (; rootIt != root.end(); ++rootIt, ++it) {
        if (rootIt->empty()) continue;  // the trailing "" of a root that ends in "/"
        if (it == candidate.end() || *it != *rootIt) return false;
    }
    return true;
}

}  // namespace

std::optional<std::filesystem::path> resolveInside(const std::filesystem::path& root, std::string_view target) {
    // Query and fragment are cut first, so "/a.m3u8?x=1" names "a.m3u8".
    target = target.substr(0, target.find_first_of("?#"));
    if (!target.starts_with('/')) return std::nullopt;
    const auto decoded = percentDecoded(target.substr(1));
    // Decoding comes before the ".." check, so "%2e%2e" is caught as ".."; decoded backslashes and
    // NUL bytes are refused too.
    if (!decoded || decoded->find('\0') != std::string::npos || decoded->find('\\') != std::string::npos)
        return std::nullopt;
    const std::filesystem::path relative(*decoded);
    if (relative.is_absolute() || relative.has_root_name()) return std::nullopt;
    for (const auto& part : relative)
        if (part == "..") return std::nullopt;

    std::error_code error;
    const auto canonicalRoot = std::filesystem::canonical(root, error);
    if (error) return std::nullopt;
    // Links inside the tree must not lead out of it either.
    const auto file = std::filesystem::weakly_canonical(canonicalRoot / relative, error);
    if (error || !isInside(canonicalRoot, file)) return std::nullopt;
    return file;
}

std::string_view contentTypeFor(const std::filesystem::path& file) {
    const auto extension = file.extension().string();
    if (extension == ".m3u8") return "application/vnd.apple.mpegurl";
    if (extension == ".ts") return "video/mp2t";
    if (extension == ".aac") return "audio/aac";
    if (extension == ".m4a") return "audio/mp4";
    if (extension == ".json") return "application/json; charset=utf-8";
    if (extension == ".html") return "text/html; charset=utf-8";
    return "application/octet-stream";
}

LoopbackServer::Handler serveDirectory(std::filesystem::path root) {
    return [root = std::move(root)](const Request& request, Connection& connection) {
        if (request.method != "GET" && request.method != "HEAD") {
            connection.write(httpAnswer(405, "method not allowed\n", {{"Allow", "GET, HEAD"}}));
            return;
        }
        const auto file = resolveInside(root, request.target);
        std::error_code error;
        // A rejected target, a missing file and a directory all get the same 404.
        if (!file || !std::filesystem::is_regular_file(*file, error)) {
            connection.write(httpAnswer(404, "not found\n", {{"Content-Type", "text/plain"}}));
            return;
        }
        std::ifstream in(*file, std::ios::binary);
        const auto size = std::filesystem::file_size(*file, error);
        if (!in || error) {
            connection.write(httpAnswer(404, "not found\n", {{"Content-Type", "text/plain"}}));
            return;
        }
        const std::string head = httpAnswerHead(
            200, {{"Content-Type", std::string(contentTypeFor(*file))}, {"Content-Length", std::to_string(size)}});
        // The head goes out before any body byte; for HEAD it is all that is sent, still with the
        // file's real Content-Length.
        if (!connection.write(head) || request.method == "HEAD") return;
        std::string chunk(64 * 1024, '\0');
        std::uintmax_t left = size;
        // Each read takes at most what is left of the announced size, so a file that grew in the
        // meantime is cut at its original length.
        while (left > 0 && connection.isOpen()) {
            in.read(chunk.data(), static_cast<std::streamsize>(std::min<std::uintmax_t>(left, chunk.size())));
            const auto got = static_cast<std::size_t>(in.gcount());
            if (got == 0) break;
            connection.write(std::string_view(chunk).substr(0, got));
            left -= got;
        }
        // A file that shrank while being sent cannot keep its announced length.
        if (left > 0) connection.close();
    };
}

}  // namespace soramado::loopback
