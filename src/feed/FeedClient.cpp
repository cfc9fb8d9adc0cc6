/*
 * Runs one HTTP GET per fetch on the handle that the connection keeps between requests. The header
 * list is built first. The per-request options are set inside a RequestScope, which clears them
 * again, while FeedTransfer gathers status, head lines, cookies and body through libcurl's
 * callbacks. After the transfer, the outcome is judged in a fixed order: a stop, then a late
 * redirect body, then libcurl's code refined by the transfer's own flags, then a body that only
 * the closing connection ended.
 */
#include "feed/FeedClient.h"

#include "common/FeedBody.h"
#include "feed/CurlLibrary.h"
#include "feed/FeedErrorKind.h"
#include "feed/FeedRequestError.h"
#include "feed/FeedTransfer.h"
#include "feed/RequestUrl.h"

#include <memory>

namespace soramado {

namespace {

struct HeaderListDeleter {
    // unique_ptr calls this only for a non-null list, which exists only after a successful append,
    // so the library is already loaded.
    void operator()(curl_slist* list) const noexcept { curlLibrary().slistFreeAll(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

// On success slistAppend returns the head of the grown list, which still holds the old nodes. So
// ownership is released and taken back rather than reset, which would free those nodes. On failure
// it returns null and the old list stays owned.
void append(HeaderList& list, const std::string& line) {
    curl_slist* grown = curlLibrary().slistAppend(list.get(), line.c_str());
    if (grown == nullptr) throw FeedRequestError(ErrorKind::OutOfMemory, QStringLiteral("curl_slist_append failed"));
    static_cast<void>(list.release());
    list.reset(grown);
}

// libcurl keeps pointers to the per-request settings; they must not outlive the request.
class RequestScope {
public:
    // The destructor unsets the headers and every callback and turns progress calls off again, so
    // the reused handle never reaches a freed list or a destroyed FeedTransfer on its next use.
    RequestScope(CURL* handle, const HeaderList& headers) : handle_(handle) {
        curlLibrary().easySetopt(handle, CURLOPT_HTTPHEADER, headers.get());
    }
    ~RequestScope() {
        const CurlLibrary& curl = curlLibrary();
        curl.easySetopt(handle_, CURLOPT_HTTPHEADER, nullptr);
        curl.easySetopt(handle_, CURLOPT_NOPROGRESS, 1L);
        curl.easySetopt(handle_, CURLOPT_XFERINFOFUNCTION, nullptr);
        curl.easySetopt(handle_, CURLOPT_WRITEFUNCTION, nullptr);
        curl.easySetopt(handle_, CURLOPT_HEADERFUNCTION, nullptr);
    }
    RequestScope(const RequestScope&) = delete;
    RequestScope& operator=(const RequestScope&) = delete;

private:
    CURL* handle_;
};

}  // namespace

FeedClient::FeedClient(TrafficLog& log, FeedClientSettings settings)
    : settings_(std::move(settings)),
      connection_(log, settings_.extraCaFile, settings_.connectTimeout, settings_.maxBodyBytes) {}

FeedClient::~FeedClient() = default;

FeedText FeedClient::FetchFeedText(std::string_view url) { return fetch(url).text; }

FeedAnswer FeedClient::fetch(std::string_view url) {
    const RequestUrl request = RequestUrl::parse(url);
    const CookieJar::Site site{request.host, request.path(), true};

    HeaderList headers;
    append(headers, "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    append(headers, "User-Agent: Mozilla/3.0 (compatible; Indy Library)");
    // The Cookie line is sent only when the jar has something for this host and path.
    if (const std::string cookie = cookies_.headerFor(site); !cookie.empty()) append(headers, "Cookie: " + cookie);

    // Getting the handle may load the libraries and throw, before any transfer state exists.
    CURL* handle = connection_.handle();
    FeedTransfer transfer(connection_, cookies_, site,
                          {settings_.readTimeout, settings_.redirectBodyWait, settings_.maxBodyBytes, settings_.stop});
    CURLcode result = CURLE_OK;
    long osError = 0;
    {
        RequestScope scope(handle, headers);
        // libcurl connects by the origin alone, while REQUEST_TARGET puts request.target into the
        // request line exactly as parsed.
        const std::string origin = request.origin + "/";
        const CurlLibrary& curl = curlLibrary();
        curl.easySetopt(handle, CURLOPT_URL, origin.c_str());
        curl.easySetopt(handle, CURLOPT_REQUEST_TARGET, request.target.c_str());
        curl.easySetopt(handle, CURLOPT_HTTPGET, 1L);
        curl.easySetopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(settings_.totalTimeout.count()));
        transfer.attach(handle);
        // The read timeout counts from lastActivity, so it is reset here; otherwise a long pause
        // since the previous fetch would time this one out at once.
        connection_.markActivity();
        result = curl.easyPerform(handle);
        // The errno is read right after perform, before any other call can change it.
        curl.easyGetinfo(handle, CURLINFO_OS_ERRNO, &osError);
    }

    // A stop aborts perform through the progress callback, so it is tested before the result code
    // and never reported as a server failure.
    if (transfer.stopped()) throw FeedStopped();
    // A redirect whose body comes too late is aborted by the transfer itself, yet it is still
    // returned as an answer with an empty body.
    if (transfer.redirectBodyLate()) return {transfer.status(), transfer.reason(), FeedText()};
    if (result != CURLE_OK) {
        // readingHead holds only while connected with the head incomplete, the window in which
        // libcurl reports unparsable heads as other errors.
        ErrorKind kind = feedErrorKind(result, osError, connection_.connected() && !transfer.headComplete());
        // The transfer's flags come first because they caused the abort, which libcurl only
        // reports as a write or callback error.
        if (transfer.tooLarge()) kind = ErrorKind::IdResponseTooLarge;
        else if (transfer.headTooLarge()) kind = ErrorKind::IdHTTPProtocolError;
        // Once connected, libcurl's own time-out can only be the whole fetch's.
        else if (transfer.readTimedOut() || (result == CURLE_OPERATION_TIMEDOUT && connection_.connected()))
            kind = ErrorKind::IdReadTimeout;
        else if (connection_.extraRootsFailed()) kind = ErrorKind::IdOSSLLoadingRootCertError;
        throw FeedRequestError(kind, QString::fromUtf8(connection_.errorText()), static_cast<int>(osError));
    }
    // Without close_notify the end of such a body may be a cut made on the way.
    if (transfer.endsWithTheConnection() && !connection_.closeNotifyReceived())
        throw FeedRequestError(ErrorKind::IdConnClosedGracefully,
                               QStringLiteral("the body ended without close_notify"));
    // takeBody hands the collected bytes over, and feedTextFromBody decodes them; a decoding
    // failure propagates from here.
    return {transfer.status(), transfer.reason(), feedTextFromBody(transfer.takeBody())};
}

// Only the connection goes; cookies_ and settings_ stay for the next fetch.
void FeedClient::Disconnect() { connection_.close(); }

}  // namespace soramado
