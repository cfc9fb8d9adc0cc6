#include "LoopbackHls.h"

#include "loopback/ServeDirectory.h"

#include <QFile>

#include <string>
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

int LoopbackHls::playlistRequests() const { return countRequests(server_.requests(), ".m3u8"); }

namespace {

// The number in ".../segment007.ts", or -1.
int segmentIndex(const std::string& target) {
    const auto slash = target.rfind('/');
    const std::string name = target.substr(slash == std::string::npos ? 0 : slash + 1);
    if (!name.starts_with("segment") || !name.ends_with(".ts")) return -1;
    try {
        return std::stoi(name.substr(7, name.size() - 10));
    } catch (...) {
        return -1;
    }
}

}  // namespace

void LoopbackHls::removeSegmentsFrom(int index) const {
    for (int i = index; i < stream_.segmentCount(); ++i)
        QFile::remove(QStringLiteral("%1/segment%2.ts").arg(stream_.directory()).arg(i, 3, 10, QLatin1Char('0')));
}

void LoopbackHls::stallSegmentsFrom(int index) {
    auto files = loopback::serveDirectory(QFile::encodeName(stream_.directory()).toStdString());
    resumed_->store(false);
    server_.setHandler(
        [files, index, resumed = resumed_](const loopback::Request& request, loopback::Connection& connection) {
            if (segmentIndex(request.target) >= index) {
                // At most two minutes; pause() is false once the server stops.
                for (int waited = 0; !resumed->load(); ++waited) {
                    if (waited == 2400 || !connection.pause(std::chrono::milliseconds(50))) {
                        connection.close();
                        return;
                    }
                }
            }
            files(request, connection);
        });
}

void LoopbackHls::resumeSegments() { resumed_->store(true); }

int LoopbackHls::segmentRequests() const { return countRequests(server_.requests(), ".ts"); }

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace soramado::test
