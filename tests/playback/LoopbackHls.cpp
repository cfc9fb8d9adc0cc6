/*
 * Serves an HlsFixture's directory over a loopback HTTP server, and can switch it at any time to a
 * handler that injects faults request by request. Each fault setter records its fault in the
 * shared Faults under the mutex, then reinstalls the handler through serveWithFaults. The handler
 * holds its own shared_ptr to Faults, so later changes reach every request still to come. For each
 * request the handler copies the matching fault out under the lock, then pauses and writes after
 * releasing it. Request counts come from the server's log of targets, matched by suffix.
 */
#include "LoopbackHls.h"

#include "loopback/HttpAnswer.h"
#include "loopback/ServeDirectory.h"

#include <QFile>

#include <optional>
#include <string>
#include <thread>

namespace soramado::test {
namespace {

// Counts logged targets ending in `suffix`; every request counts, so repeated fetches of the same
// file count again.
int countRequests(const std::vector<loopback::Request>& requests, const char* suffix) {
    int count = 0;
    for (const auto& request : requests)
        if (request.target.ends_with(suffix)) ++count;
    return count;
}

// The number in ".../segment007.ts", or -1.
int segmentIndex(const std::string& target) {
    const auto slash = target.rfind('/');
    const std::string name = target.substr(slash == std::string::npos ? 0 : slash + 1);
    if (!name.starts_with("segment") || !name.ends_with(".ts")) return -1;
    try {
        // The digits lie between the 7 letters of "segment" and the 3 of ".ts". "segment007.ts"
        // has 13 characters, so substr(7, 3) is "007" and the index is 7. For "segment.ts" the
        // middle is empty, stoi throws, and the result is -1.
        return std::stoi(name.substr(7, name.size() - 10));
    } catch (...) {
        return -1;
    }
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::string_view view(const QByteArray& bytes) { return {bytes.constData(), static_cast<std::size_t>(bytes.size())}; }

}  // namespace

// server_ is declared after stream_, so the fixture directory exists before the server is pointed
// at it. Until a fault setter runs, requests are answered straight from that directory.
LoopbackHls::LoopbackHls(int seconds, int segmentSeconds)
    : stream_(seconds, segmentSeconds),
      server_(loopback::serveDirectory(QFile::encodeName(stream_.directory()).toStdString())) {}

QString LoopbackHls::playlistUrl() const {
    return QString::fromStdString(server_.baseUrl()) + "/" + HlsFixture::kPlaylistName;
}

int LoopbackHls::playlistRequests() const { return countRequests(server_.requests(), ".m3u8"); }

// Deletes the files for good, so both the plain directory server and the fault handler find
// nothing. Index 2 removes segment002.ts through the last segment; an index at or past
// segmentCount removes none.
void LoopbackHls::removeSegmentsFrom(int index) const {
    for (int i = index; i < stream_.segmentCount(); ++i)
        QFile::remove(QStringLiteral("%1/segment%2.ts").arg(stream_.directory()).arg(i, 3, 10, QLatin1Char('0')));
}

// Every setter works in the same order: it changes Faults under the lock, releases it, then calls
// serveWithFaults, which builds a fresh handler over the same shared state.
void LoopbackHls::stallSegmentsFrom(int index) {
    {
        const std::lock_guard lock(faults_->mutex);
        faults_->stallFrom = index;
    }
    serveWithFaults();
}

void LoopbackHls::cutSegment(int index, std::size_t bytes) {
    {
        const std::lock_guard lock(faults_->mutex);
        // There is one fault per index, so a later cut, shorten or delay of the same segment
        // replaces the earlier one.
        faults_->segments[index] = {Fault::Kind::Cut, bytes, {}};
    }
    serveWithFaults();
}

void LoopbackHls::shortenSegment(int index, std::size_t bytes) {
    {
        const std::lock_guard lock(faults_->mutex);
        faults_->segments[index] = {Fault::Kind::Shorten, bytes, {}};
    }
    serveWithFaults();
}

void LoopbackHls::delaySegment(int index, std::chrono::milliseconds delay) {
    {
        const std::lock_guard lock(faults_->mutex);
        faults_->segments[index] = {Fault::Kind::Delay, 0, delay};
    }
    serveWithFaults();
}

void LoopbackHls::endlessPlaylist() {
    {
        const std::lock_guard lock(faults_->mutex);
        faults_->endless = true;
    }
    serveWithFaults();
}

void LoopbackHls::serveWithFaults() {
    auto files = loopback::serveDirectory(QFile::encodeName(stream_.directory()).toStdString());
    const QString directory = stream_.directory();
    server_.setHandler(
        [files, directory, faults = faults_](const loopback::Request& request, loopback::Connection& connection) {
            // The playlist and other non-segment targets get -1, which neither a per-segment fault
            // nor the stall ever matches.
            const int index = segmentIndex(request.target);
            std::optional<Fault> fault;
            bool stall = false;
            bool endless = false;
            {
                const std::lock_guard lock(faults->mutex);
                if (const auto found = faults->segments.find(index); index >= 0 && found != faults->segments.end())
                    fault = found->second;
                // Stalling from index 1 holds segments 1, 2 and later while segment 0 is still
                // served. The stall is tested first, so it wins over any per-segment fault.
                stall = index >= 0 && faults->stallFrom >= 0 && index >= faults->stallFrom;
                endless = faults->endless;
            }
            if (stall) {
                // The connection is paused for 120 seconds, then closed, and no answer is ever
                // written.
                connection.pause(std::chrono::seconds(120));
                connection.close();
                return;
            }
            if (endless && request.target.ends_with(".m3u8")) {
                // The playlist is read from disk on every request. The two lines are removed only
                // where they appear whole with their newline, so a client polling it sees the same
                // segments but never an end.
                QByteArray playlist = fileBytes(directory + "/" + HlsFixture::kPlaylistName);
                playlist.replace("#EXT-X-ENDLIST\n", "").replace("#EXT-X-PLAYLIST-TYPE:VOD\n", "");
                connection.write(
                    loopback::httpAnswer(200, view(playlist), {{"Content-Type", "application/vnd.apple.mpegurl"}}));
                return;
            }
            if (!fault) {
                files(request, connection);
                return;
            }
            const QByteArray segment =
                fileBytes(QStringLiteral("%1/segment%2.ts").arg(directory).arg(index, 3, 10, QLatin1Char('0')));
            // left() stops at the segment's size, so a byte count past the end yields the whole
            // segment.
            const QByteArray head = segment.left(static_cast<qsizetype>(fault->bytes));
            switch (fault->kind) {
            case Fault::Kind::Delay:
                // The file is served only when the pause returns true; otherwise nothing is
                // written.
                if (!connection.pause(fault->delay)) return;
                files(request, connection);
                return;
            case Fault::Kind::Shorten:
                connection.write(loopback::httpAnswer(200, view(head), {{"Content-Type", "video/mp2t"}}));
                return;
            case Fault::Kind::Cut:
                // Content-Length announces the full file, but only `head` is sent before the
                // close, so the client sees the body end early.
                connection.write(loopback::httpAnswerHead(
                    200, {{"Content-Type", "video/mp2t"}, {"Content-Length", std::to_string(segment.size())}}));
                connection.write(view(head));
                connection.close();
                return;
            }
        });
}

int LoopbackHls::segmentRequests() const { return countRequests(server_.requests(), ".ts"); }

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    // The condition is checked before each sleep, so a limit of zero still checks once. False
    // comes only after a failed check at or past the deadline, so the wait can overrun `limit` by
    // one 50 ms sleep plus a check.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace soramado::test
