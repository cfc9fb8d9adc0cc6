#pragma once

#include "loopback/LoopbackServer.h"

#include "HlsFixture.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace soramado::test {

// An HLS fixture served over plain HTTP on 127.0.0.1, with a count of what was asked for.
class LoopbackHls {
public:
    explicit LoopbackHls(int seconds, int segmentSeconds = 2);

    QString playlistUrl() const;
    const HlsFixture& stream() const { return stream_; }
    int playlistRequests() const;
    // From segment `index` on (counting from 0), segments are gone: 404.
    void removeSegmentsFrom(int index) const;
    // From segment `index` on, requests get no answer until resumeSegments() or the server goes.
    void stallSegmentsFrom(int index);
    // Stalled requests, and those that come later, are answered again.
    void resumeSegments();
    int segmentRequests() const;

private:
    HlsFixture stream_;
    loopback::LoopbackServer server_;
    std::shared_ptr<std::atomic_bool> resumed_ = std::make_shared<std::atomic_bool>(false);
};

// Polls `condition` every 50 ms until it holds or `limit` has passed; true when it held.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit);

}  // namespace soramado::test
