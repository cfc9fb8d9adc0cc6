#pragma once

#include "TestPki.h"
#include "loopback/LoopbackServer.h"

#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace soramado::test {

struct FakeEpisode {
    std::string title;
    std::string onairDate;
    std::string contentsId;  // empty: the member is left out
    std::string streamUrl;
};

struct FakeSeries {
    std::string title;
    std::string siteId;
    std::string cornerSiteId;
    std::vector<FakeEpisode> episodes;
};

// The broadcaster's two feeds over TLS on 127.0.0.1 (certificate from a CA made for the run),
// built from series that a test may change between runs; and a plain HTTP server for streams
// that serves `streamRoot`, each .ts segment after `segmentDelay`. "/ep/<name>/<file>" serves
// `streamRoot`/<file> too, so that episodes of one stream have addresses of their own.
class LoopbackCatalogue {
public:
    // The HTTP status to answer a stream request with instead of the real answer; 0: none.
    // A feed request with a fault is answered with a reset connection.
    using Fault = std::function<int(const std::string& target)>;

    explicit LoopbackCatalogue(std::filesystem::path streamRoot);

    void setSeries(std::vector<FakeSeries> series);
    void setSegmentDelay(std::chrono::milliseconds delay) { segmentDelayMs_ = static_cast<int>(delay.count()); }
    void setApiFault(Fault fault);
    void setStreamFault(Fault fault);

    std::string apiBaseUrl() const { return api_->baseUrl(); }
    std::string caFile() const { return pki_->caFile().string(); }
    const test::TestPki& pki() const { return *pki_; }
    // "http://127.0.0.1:PORT/<path>"
    std::string streamUrl(const std::string& path) const { return streams_->baseUrl() + "/" + path; }
    // The stream under an address of the episode's own: "http://127.0.0.1:PORT/ep/<name>/stream.m3u8".
    std::string episodeStreamUrl(const std::string& name) const { return streamUrl("ep/" + name + "/stream.m3u8"); }

    // Stream requests so far, by path.
    std::vector<std::string> streamTargets() const;

    // Feed requests so far, by path and query.
    std::vector<std::string> apiTargets() const;

    std::string newArrivalsJson() const;
    std::string seriesJson(const FakeSeries& series) const;

private:
    QTemporaryDir pkiDir_;
    std::unique_ptr<test::TestPki> pki_;
    mutable std::mutex mutex_;
    std::vector<FakeSeries> series_;
    std::atomic<int> segmentDelayMs_{0};
    Fault apiFault_;
    Fault streamFault_;
    std::unique_ptr<loopback::LoopbackServer> api_;
    std::unique_ptr<loopback::LoopbackServer> streams_;
};

// A JSON string literal for `text`.
std::string jsonQuoted(const std::string& text);

}  // namespace soramado::test
