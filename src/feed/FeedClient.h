#pragma once

#include "common/FeedText.h"
#include "feed/CookieJar.h"
#include "feed/CurlConnection.h"
#include "feed/FeedClientSettings.h"
#include "feed/TrafficLog.h"

#include <string>
#include <string_view>

namespace soramado {

// The final answer to one GET: its status line and its body as FetchFeedText returns it.
struct FeedAnswer {
    long status = 0;
    std::string reason;  // the status line's reason phrase, as the server wrote it
    FeedText text;
};

// The window's HTTP client: one GET at a time over HTTPS (HTTP/1.1, TLS 1.2, verified),
// cookies kept for its lifetime, every exchange written to the traffic log. The connection
// stays open between fetches until Disconnect or until the server closes it.
class FeedClient {
public:
    FeedClient(TrafficLog& log, FeedClientSettings settings);
    ~FeedClient();
    FeedClient(const FeedClient&) = delete;
    FeedClient& operator=(const FeedClient&) = delete;

    // One GET; the body of the final answer, whatever its status, decoded strictly as UTF-8
    // (a leading mark passed over) with every CR and LF removed. Throws FeedRequestError
    // when the request fails, AppError "EEncodingError" when the body is not UTF-8.
    FeedText FetchFeedText(std::string_view url);

    // The same GET, with the answer's status for callers that tell an error page from a feed.
    FeedAnswer fetch(std::string_view url);

    // Closes the open connection, if any; cookies stay.
    void Disconnect();

private:
    FeedClientSettings settings_;
    CookieJar cookies_;
    CurlConnection connection_;
};

}  // namespace soramado
