#include "LoopbackCatalogue.h"

#include "loopback/HttpAnswer.h"
#include "loopback/ServeDirectory.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <thread>

namespace soramado::test {

namespace {

constexpr std::string_view kNewArrivals = "/radio-api/app/v1/web/ondemand/corners/new_arrivals";
constexpr std::string_view kSeries = "/radio-api/app/v1/web/ondemand/series?";

// No decoding is done, and the value runs to the next '&' or the end; e.g.
// "…series?site_id=T1&corner_site_id=09" with "site_id" gives "T1".
std::string queryValue(const std::string& target, const std::string& name) {
    const auto at = target.find(name + "=");
    if (at == std::string::npos) return {};
    const auto start = at + name.size() + 1;
    return target.substr(start, target.find('&', start) - start);
}

}  // namespace

// The text is wrapped in a one-element JSON array and the compact '[' and ']' are cut off. What is
// left is the escaped, quoted string; e.g. a"b becomes "a\"b".
std::string jsonQuoted(const std::string& text) {
    const QByteArray array = QJsonDocument(QJsonArray{QString::fromStdString(text)}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2).toStdString();
}

LoopbackCatalogue::LoopbackCatalogue(std::filesystem::path streamRoot) {
    // The certificates are written into `pkiDir_`, which lives as long as the catalogue.
    pki_ = std::make_unique<test::TestPki>(pkiDir_.path().toStdString());
    loopback::ServerOptions tls;
    tls.tls = pki_->server();
    api_ = std::make_unique<loopback::LoopbackServer>(
        [this](const loopback::Request& request, loopback::Connection& connection) {
            std::string body = R"({"error":"not found"})";
            int status = 404;
            // The fault is copied under the lock and called after it is released, so a slow fault
            // never blocks setApiFault or the other server.
            Fault fault;
            {
                std::lock_guard lock(mutex_);
                fault = apiFault_;
            }
            // The feeds' body counts whatever its status: an API that is down resets.
            if (fault && fault(request.target) != 0) {
                connection.abort();
                return;
            }
            if (request.target == kNewArrivals) {
                body = newArrivalsJson();
                status = 200;
            } else if (request.target.starts_with(kSeries)) {
                const std::string site = queryValue(request.target, "site_id");
                const std::string corner = queryValue(request.target, "corner_site_id");
                // The lock is held while `series_` is read. There is no break, so when two series
                // share both ids, the last one in the list answers.
                std::lock_guard lock(mutex_);
                for (const FakeSeries& series : series_)
                    if (series.siteId == site && series.cornerSiteId == corner) {
                        body = seriesJson(series);
                        status = 200;
                    }
            }
            connection.write(loopback::httpAnswer(status, body, {{"Content-Type", "application/json"}}));
        },
        tls);
    auto files = loopback::serveDirectory(std::move(streamRoot));
    streams_ = std::make_unique<loopback::LoopbackServer>(
        [this, files](const loopback::Request& request, loopback::Connection& connection) {
            Fault fault;
            {
                std::lock_guard lock(mutex_);
                fault = streamFault_;
            }
            // A nonzero fault is sent as that HTTP status with a plain-text body, before any delay
            // or file lookup.
            if (const int failure = fault ? fault(request.target) : 0; failure != 0) {
                connection.write(loopback::httpAnswer(failure, "fault", {{"Content-Type", "text/plain"}}));
                return;
            }
            // Only segment requests are delayed; the delay is read from the atomic, so
            // setSegmentDelay needs no lock.
            if (request.target.ends_with(".ts") && segmentDelayMs_.load() > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(segmentDelayMs_.load()));
            if (request.target.starts_with("/ep/")) {
                loopback::Request own = request;
                // "/ep/a/stream.m3u8" finds the '/' at 5 and becomes "/stream.m3u8". "/ep/a" has
                // no second '/' and becomes "/".
                const auto nameEnd = own.target.find('/', 4);
                own.target = nameEnd == std::string::npos ? "/" : own.target.substr(nameEnd);
                files(own, connection);
                return;
            }
            files(request, connection);
        });
}

void LoopbackCatalogue::setSeries(std::vector<FakeSeries> series) {
    std::lock_guard lock(mutex_);
    series_ = std::move(series);
}

void LoopbackCatalogue::setApiFault(Fault fault) {
    std::lock_guard lock(mutex_);
    apiFault_ = std::move(fault);
}

void LoopbackCatalogue::setStreamFault(Fault fault) {
    std::lock_guard lock(mutex_);
    streamFault_ = std::move(fault);
}

// Each call returns a copy of the paths recorded so far, in the order the server holds them.
std::vector<std::string> LoopbackCatalogue::streamTargets() const {
    std::vector<std::string> targets;
    for (const auto& request : streams_->requests()) targets.push_back(request.target);
    return targets;
}

std::vector<std::string> LoopbackCatalogue::apiTargets() const {
    std::vector<std::string> targets;
    for (const auto& request : api_->requests()) targets.push_back(request.target);
    return targets;
}

// Ids are numbered from 1 in `series_` order, and a comma goes before each corner after the first.
std::string LoopbackCatalogue::newArrivalsJson() const {
    std::lock_guard lock(mutex_);
    std::string json = R"({"corners":[)";
    int id = 1;
    for (const FakeSeries& series : series_) {
        if (id > 1) json += ',';
        // Read by position: 2 = title, 7 = site id, 8 = corner site id.
        json += R"({"id":)" + std::to_string(id++) + R"(,"title":)" + jsonQuoted(series.title) +
                R"(,"radio_broadcast":"R1","corner_name":"","onair_date":"","started_at":"","series_site_id":)" +
                jsonQuoted(series.siteId) + R"(,"corner_site_id":)" + jsonQuoted(series.cornerSiteId) + "}";
    }
    return json + "]}";
}

std::string LoopbackCatalogue::seriesJson(const FakeSeries& series) const {
    std::string json = R"({"title":)" + jsonQuoted(series.title) + R"(,"episodes":[)";
    bool first = true;
    for (const FakeEpisode& episode : series.episodes) {
        if (!first) json += ',';
        first = false;
        json += R"({"program_title":)" + jsonQuoted(episode.title) + R"(,"onair_date":)" +
                jsonQuoted(episode.onairDate) + R"(,"stream_url":)" + jsonQuoted(episode.streamUrl);
        // When contentsId is empty, the member is left out entirely instead of being written as an
        // empty string.
        if (!episode.contentsId.empty()) json += R"(,"aa_contents_id":)" + jsonQuoted(episode.contentsId);
        json += "}";
    }
    return json + "]}";
}

}  // namespace soramado::test
