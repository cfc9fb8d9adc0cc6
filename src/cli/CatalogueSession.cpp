/*
 * Fetches the feeds one command reads through a single client. newArrivals fetches once and keeps
 * the text, while series fetches on every call. Both go through fetch, which counts the request
 * and turns request and read failures into a CliFailure with FeedFailure. A 404 is let through
 * only for series feeds.
 */
#include "cli/CatalogueSession.h"

#include "catalogue/ApiEndpoints.h"
#include "cli/ExitCode.h"
#include "cli/FailureText.h"
#include "feed/FeedRequestError.h"

namespace soramado::cli {

CatalogueSession::CatalogueSession(const CliSettings& settings, TrafficLog& log)
    : settings_(settings), client_(log, settings.feedSettings) {}

std::string CatalogueSession::newArrivalsUrl() const { return soramado::newArrivalsUrl(settings_.apiBaseUrl); }

std::string CatalogueSession::seriesUrl(const QString& siteId, const QString& cornerSiteId) const {
    return composeSeriesUrl(settings_.apiBaseUrl, siteId, cornerSiteId);
}

const FeedText& CatalogueSession::newArrivals() {
    // The text is kept only after a fetch returns; a failure throws and leaves it empty, so the
    // next call tries again.
    if (!newArrivals_) newArrivals_ = fetch(newArrivalsUrl(), false);
    return *newArrivals_;
}

FeedText CatalogueSession::series(const QString& siteId, const QString& cornerSiteId) {
    return fetch(seriesUrl(siteId, cornerSiteId), true);
}

FeedText CatalogueSession::fetch(const std::string& url, bool notFoundIsAnAnswer) {
    // Counted before the attempt, so failed requests count too.
    ++requests_;
    FeedAnswer answer;
    try {
        // The connection stays open for the next series: a watch run fetches many in a row.
        answer = client_.fetch(url);
    } catch (const FeedRequestError& failure) {
        throw CliFailure(ExitCode::FeedFailure, feedFailureText(failure, url, settings_));
    } catch (const AppError& failure) {
        throw CliFailure(ExitCode::FeedFailure, feedReadFailureText(failure, url));
    }
    const bool success = answer.status / 100 == 2;
    if (!success && !(notFoundIsAnAnswer && answer.status == 404))
        throw CliFailure(ExitCode::FeedFailure, httpFailureText(answer.status, answer.reason, url));
    return std::move(answer.text);
}

}  // namespace soramado::cli
