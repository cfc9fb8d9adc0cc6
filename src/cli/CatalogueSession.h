#pragma once

#include "common/FeedText.h"
#include "feed/FeedClient.h"

#include <QString>

#include <optional>
#include <string>

namespace soramado::cli {

// The feeds one command reads: the new-arrivals feed fetched at most once, series feeds on
// demand, through one client. A failed request or a body that is not UTF-8 ends the command
// with the error's name and ExitCode::FeedFailure.
class CatalogueSession {
public:
    CatalogueSession(std::string apiBaseUrl, TrafficLog& log, FeedClientSettings settings);

    const FeedText& newArrivals();
    FeedText series(const QString& siteId, const QString& cornerSiteId);

    // Requests sent so far.
    int requestCount() const noexcept { return requests_; }

private:
    FeedText fetch(const std::string& url);

    std::string apiBaseUrl_;
    FeedClient client_;
    std::optional<FeedText> newArrivals_;
    int requests_ = 0;
};

}  // namespace soramado::cli
