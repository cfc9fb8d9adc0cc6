#include "LoopbackHls.h"

#include "loopback/ServeDirectory.h"

#include <QFile>

#include <thread>

namespace soramado::test {
namespace {

int countRequests(const std::vector<loopback::Request>& requests, const char* suffix) {
    int count = 0;
    for (const auto& request : requests)
        if (request.target.ends_with(suffix)) ++count;
    return count;
}

}  // namespace

LoopbackHls::LoopbackHls(int seconds, int segmentSeconds)
    : stream_(seconds, segmentSeconds),
      server_(loopback::serveDirectory(QFile::encodeName(stream_.directory()).toStdString())) {}

QString LoopbackHls::playlistUrl() const {
    return QString::fromStdString(server_.baseUrl()) + "/" + HlsFixture::kPlaylistName;
}

int LoopbackHls::playlistRequests() const {
    return countRequests(server_.requests(), ".m3u8");
}

int LoopbackHls::segmentRequests() const {
    return countRequests(server_.requests(), ".ts");
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace soramado::test
