#pragma once

#include "HlsFixture.h"
#include "loopback/LoopbackServer.h"

#include <QString>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace soramado::test {

// An HLS fixture served over plain HTTP on 127.0.0.1, with a count of what was asked for and
// the faults a real server has, set at any time.
class LoopbackHls {
public:
    explicit LoopbackHls(int seconds, int segmentSeconds = 2);

    QString playlistUrl() const;
    const HlsFixture& stream() const { return stream_; }
    int playlistRequests() const;
    // From segment `index` on (counting from 0), segments are gone: 404.
    void removeSegmentsFrom(int index) const;
    // From segment `index` on, requests get no answer until the server goes.
    void stallSegmentsFrom(int index);
    // Segment `index` announces its whole length, but the connection closes after `bytes`.
    void cutSegment(int index, std::size_t bytes);
    // Segment `index` is served as only its first `bytes`, in a whole answer that says so: a
    // loss that no protocol sees.
    void shortenSegment(int index, std::size_t bytes);
    // Segment `index` is answered only after `delay`.
    void delaySegment(int index, std::chrono::milliseconds delay);
    // The playlist loses #EXT-X-ENDLIST (and its VOD type): a stream that never ends.
    void endlessPlaylist();
    int segmentRequests() const;

private:
    struct Fault {
        enum class Kind { Cut, Shorten, Delay } kind;
        std::size_t bytes = 0;
        std::chrono::milliseconds delay{0};
    };
    struct Faults {
        std::mutex mutex;
        std::map<int, Fault> segments;
        int stallFrom = -1;
        bool endless = false;
    };
    void serveWithFaults();

    HlsFixture stream_;
    loopback::LoopbackServer server_;
    std::shared_ptr<Faults> faults_ = std::make_shared<Faults>();
};

// Polls `condition` every 50 ms until it holds or `limit` has passed; true when it held.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit);

}  // namespace soramado::test
