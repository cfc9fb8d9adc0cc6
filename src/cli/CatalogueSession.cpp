#include "cli/CatalogueSession.h"

#include "catalogue/ApiEndpoints.h"
#include "cli/ExitCode.h"
#include "feed/FeedRequestError.h"

namespace soramado::cli {

CatalogueSession::CatalogueSession(std::string apiBaseUrl, TrafficLog& log, FeedClientSettings settings)
    : apiBaseUrl_(std::move(apiBaseUrl)), client_(log, std::move(settings)) {}

const FeedText& CatalogueSession::newArrivals() {
    if (!newArrivals_) newArrivals_ = fetch(newArrivalsUrl(apiBaseUrl_));
    return *newArrivals_;
}

FeedText CatalogueSession::series(const QString& siteId, const QString& cornerSiteId) {
    return fetch(composeSeriesUrl(apiBaseUrl_, siteId, cornerSiteId));
}

FeedText CatalogueSession::fetch(const std::string& url) {
    ++requests_;
    try {
        // The connection stays open for the next series: a watch run fetches many in a row.
        return client_.FetchFeedText(url);
    } catch (const FeedRequestError& failure) {
        // The window shows the error's name alone; so does the command line.
        throw CliFailure(ExitCode::FeedFailure, QString::fromStdString(failure.kind()));
    } catch (const AppError& failure) {
        throw CliFailure(ExitCode::FeedFailure, failure.message());
    }
}

}  // namespace soramado::cli
