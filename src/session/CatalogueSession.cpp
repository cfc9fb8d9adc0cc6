/*
 * Every request goes through fetch, which counts it and then applies the status rule. newArrivals
 * keeps its first accepted answer for the rest of the session. Series feeds are fetched anew on
 * each call and are not kept.
 */
#include "session/CatalogueSession.h"

#include "catalogue/ApiEndpoints.h"

namespace soramado {

// The message reads like "HTTP/1.1 503 Service Unavailable", built from the status and reason.
FeedStatusError::FeedStatusError(long status, std::string reason)
    : AppError(ErrorKind::IdHTTPProtocolError,
               QStringLiteral("HTTP/1.1 %1 %2").arg(status).arg(QString::fromStdString(reason))),
      status_(status), reason_(std::move(reason)) {}

CatalogueSession::CatalogueSession(std::string apiBaseUrl, TrafficLog& log, FeedClientSettings settings,
                                   StatusRule rule)
    : apiBaseUrl_(std::move(apiBaseUrl)), client_(std::make_unique<FeedClient>(log, std::move(settings))), rule_(rule) {
}

std::string CatalogueSession::newArrivalsUrl() const { return soramado::newArrivalsUrl(apiBaseUrl_); }

std::string CatalogueSession::seriesUrl(const QString& siteId, const QString& cornerSiteId) const {
    return composeSeriesUrl(apiBaseUrl_, siteId, cornerSiteId);
}

const FeedText& CatalogueSession::newArrivals() {
    if (!newArrivals_) newArrivals_ = fetch(newArrivalsUrl(), false);
    return *newArrivals_;
}

FeedText CatalogueSession::series(const QString& siteId, const QString& cornerSiteId) {
    return seriesAt(seriesUrl(siteId, cornerSiteId));
}

FeedText CatalogueSession::seriesAt(const std::string& url) { return fetch(url, true); }

FeedText CatalogueSession::fetch(const std::string& url, bool notFoundIsAnAnswer) {
    // The count rises before the client is asked, so requests that throw are counted too.
    ++requests_;
    FeedAnswer answer = client_->fetch(url);
    // status / 100 == 2 accepts 200 to 299. A 404 passes only for series feeds, because
    // newArrivals passes false. Under AnyStatus, for example, a 500 body is returned as the feed.
    const bool accepted =
        rule_ == StatusRule::AnyStatus || answer.status / 100 == 2 || (notFoundIsAnAnswer && answer.status == 404);
    if (!accepted) throw FeedStatusError(answer.status, std::move(answer.reason));
    return std::move(answer.text);
}

}  // namespace soramado
