#pragma once

#include "cli/CliContext.h"
#include "common/FeedText.h"
#include "feed/FeedClient.h"

#include <QString>

#include <optional>
#include <string>

namespace soramado::cli {

// The feeds one command reads: the new-arrivals feed fetched at most once, series feeds on
// demand, through one client. A failed request, an answer other than success, or a body that
// is not UTF-8 ends the command with a message that says what failed and where
// (FailureText.h) and ExitCode::FeedFailure. A series the server answers 404 for is a series
// it does not list: its feed is read as it came.
class CatalogueSession {
public:
    CatalogueSession(const CliSettings& settings, TrafficLog& log);

    const FeedText& newArrivals();
    FeedText series(const QString& siteId, const QString& cornerSiteId);

    std::string newArrivalsUrl() const;
    std::string seriesUrl(const QString& siteId, const QString& cornerSiteId) const;

    // Requests sent so far.
    int requestCount() const noexcept { return requests_; }

private:
    FeedText fetch(const std::string& url, bool notFoundIsAnAnswer);

    CliSettings settings_;
    FeedClient client_;
    std::optional<FeedText> newArrivals_;
    int requests_ = 0;
};

}  // namespace soramado::cli
