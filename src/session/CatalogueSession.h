#pragma once

#include "common/AppError.h"
#include "common/FeedText.h"
#include "feed/FeedClient.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>

namespace soramado {

// An answer whose status the session does not read as a feed. Its kind is
// EIdHTTPProtocolError, as a server that answers with an error page is the API failing.
class FeedStatusError : public AppError {
public:
    FeedStatusError(long status, std::string reason);

    long status() const noexcept { return status_; }
    const std::string& reason() const noexcept { return reason_; }

private:
    long status_;
    std::string reason_;
};

// The radio API as one front end reads it, through one client of its own: the new-arrivals
// feed fetched at the first need and kept for the rest of the session, series feeds on
// demand. The connection stays open between fetches (a watch run reads many series in a row)
// until the front end closes it through client(). A failed request (FeedRequestError), a body
// that is not UTF-8 (AppError) or a refused status (FeedStatusError) keeps nothing and is thrown
// as it is; the caller knows the address it asked for (newArrivalsUrl, seriesUrl).
class CatalogueSession {
public:
    enum class StatusRule {
        AnyStatus,    // the body is the feed whatever the status (the window reads it so)
        SuccessOnly,  // 2xx; a series answered with 404 is a series the API does not list
    };
    CatalogueSession(std::string apiBaseUrl, TrafficLog& log, FeedClientSettings settings, StatusRule rule);

    // The kept feed, fetched on the first call and again after a call that failed.
    const FeedText& newArrivals();
    bool hasNewArrivals() const noexcept { return newArrivals_.has_value(); }
    FeedText series(const QString& siteId, const QString& cornerSiteId);
    // The series feed at an address seriesUrl() gave.
    FeedText seriesAt(const std::string& url);

    std::string newArrivalsUrl() const;
    std::string seriesUrl(const QString& siteId, const QString& cornerSiteId) const;

    FeedClient& client() noexcept { return *client_; }
    // Requests sent so far.
    int requestCount() const noexcept { return requests_; }

private:
    FeedText fetch(const std::string& url, bool notFoundIsAnAnswer);

    std::string apiBaseUrl_;
    std::unique_ptr<FeedClient> client_;
    StatusRule rule_;
    std::optional<FeedText> newArrivals_;
    int requests_ = 0;
};

}  // namespace soramado
