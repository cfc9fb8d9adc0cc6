#pragma once

#include "TestPki.h"
#include "loopback/HttpAnswer.h"
#include "loopback/LoopbackServer.h"

#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace soramado::test {

// The radio web API on 127.0.0.1 over TLS, with a CA made for the test. Each request target
// is answered with the body set for it (200), or 404.
class CatalogueServer {
public:
    static constexpr const char* kNewArrivalsPath = "/radio-api/app/v1/web/ondemand/corners/new_arrivals";
    static constexpr const char* kSeriesPath = "/radio-api/app/v1/web/ondemand/series";

    CatalogueServer()
        : pki_(std::filesystem::path(dir_.path().toStdString())),
          server_([this](const loopback::Request& request,
                         loopback::Connection& connection) { answer(request, connection); },
                  loopback::ServerOptions{pki_.server()}) {}

    void setBody(const std::string& target, std::string body) {
        std::lock_guard lock(mutex_);
        scripts_.erase(target);
        bodies_[target] = std::move(body);
    }
    // Answers the target as the script writes it: a trickle, a cut, anything a server may do.
    using Script = std::function<void(loopback::Connection&)>;
    void setScript(const std::string& target, Script script) {
        std::lock_guard lock(mutex_);
        bodies_.erase(target);
        scripts_[target] = std::make_shared<const Script>(std::move(script));
    }
    // Appended in steps: GCC 12 at -O2 warns falsely (-Warray-bounds) on this chain of + when
    // the standard headers come precompiled.
    static std::string seriesTarget(const std::string& siteId, const std::string& cornerSiteId) {
        std::string target(kSeriesPath);
        target += "?site_id=";
        target += siteId;
        target += "&corner_site_id=";
        target += cornerSiteId;
        return target;
    }
    // One series, "Evening Tone", with one episode, "Evening Tone: 440/Hz" (its file:
    // "Evening Tone_ 440_Hz.m4a"), `seconds` long, at `streamUrl`.
    void setOneEpisode(const std::string& streamUrl, int seconds) {
        setBody(kNewArrivalsPath,
                R"({"corners":[{"id":1,"title":"Evening Tone","a":"","b":"","c":"","d":"","s":"T1","c2":"09"}]})");
        setBody(seriesTarget("T1", "09"),
                R"({"episodes":[{"program_title":"Evening Tone: 440/Hz","onair_date":"12月14日","stream_url":")" +
                    streamUrl + R"(","aa_contents_id":"[radio]vod;Evening Tone;r1,130;2026-12-14T21:00:00+09:00_)" +
                    "2026-12-14T21:00:0" + std::to_string(seconds) + R"(+09:00"}]})");
    }

    std::string baseUrl() const { return server_.baseUrl(); }
    std::string caFile() const { return pki_.caFile().string(); }
    std::vector<loopback::Request> requests() const { return server_.requests(); }
    std::size_t connectionCount() const { return server_.connectionCount(); }

private:
    void answer(const loopback::Request& request, loopback::Connection& connection) {
        std::unique_lock lock(mutex_);
        if (const auto script = scripts_.find(request.target); script != scripts_.end()) {
            const auto run = script->second;
            lock.unlock();  // a script may take its time
            (*run)(connection);
            return;
        }
        const auto found = bodies_.find(request.target);
        if (found == bodies_.end()) connection.write(loopback::httpAnswer(404, "<html><body>Not Found</body></html>"));
        else connection.write(loopback::httpAnswer(200, found->second, {{"Content-Type", "application/json"}}));
    }

    QTemporaryDir dir_;
    TestPki pki_;
    std::mutex mutex_;
    std::map<std::string, std::string> bodies_;
    std::map<std::string, std::shared_ptr<const Script>> scripts_;
    loopback::LoopbackServer server_;
};

}  // namespace soramado::test
