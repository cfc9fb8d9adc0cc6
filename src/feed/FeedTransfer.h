#pragma once

#include "feed/CookieJar.h"
#include "feed/CurlConnection.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace soramado {

// One GET in flight: receives the final answer's status and body, takes the cookies it
// sets, and decides when to give up (silence, an oversized body, a redirect body that is
// late).
class FeedTransfer {
public:
    // One answer's head; more is taken for a broken or hostile server. libcurl refuses a
    // single line over 100 KiB before this sees it.
    static constexpr std::size_t kMaxHeadBytes = 64 * 1024;

    struct Limits {
        std::chrono::milliseconds readTimeout;
        std::chrono::milliseconds redirectBodyWait;
        std::size_t maxBodyBytes;
        const std::atomic_bool* stop = nullptr;
    };

    FeedTransfer(CurlConnection& connection, CookieJar& cookies, CookieJar::Site site, Limits limits);

    // Points the handle's write, header and progress callbacks at this transfer.
    void attach(CURL* handle);

    const std::string& body() const noexcept { return body_; }
    // The body, taken out of the transfer.
    std::string takeBody() noexcept { return std::move(body_); }
    long status() const noexcept { return status_; }
    // The final answer's reason phrase ("Internal Server Error"), as the server wrote it.
    const std::string& reason() const noexcept { return reason_; }
    bool readTimedOut() const noexcept { return readTimedOut_; }
    bool tooLarge() const noexcept { return tooLarge_; }
    bool headTooLarge() const noexcept { return headTooLarge_; }
    // The final answer's head has arrived whole.
    bool headComplete() const noexcept { return headComplete_; }
    // The final answer's body has neither a length nor chunks: only the end of the
    // connection ends it.
    bool endsWithTheConnection() const noexcept {
        return headComplete_ && !framed_ && status_ != 204 && status_ != 304;
    }
    // A redirect whose body did not begin in time: the answer counts as empty.
    bool redirectBodyLate() const noexcept { return redirectBodyLate_; }
    // Given up because the stop flag turned true.
    bool stopped() const noexcept { return stopped_; }

private:
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self);
    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    bool isRedirect() const noexcept { return status_ / 100 == 3 && status_ != 304; }
    // False when the head has grown past its limit.
    bool headerLine(std::string_view line);

    CurlConnection& connection_;
    CookieJar& cookies_;
    CookieJar::Site site_;
    Limits limits_;
    std::string body_;
    long status_ = 0;
    std::string reason_;
    bool headComplete_ = false;
    bool framed_ = false;  // Content-Length or Transfer-Encoding
    // The answer's Content-Length, when it gave one: the body's room is taken once, with the
    // feed text's padding, instead of growing by doubling to up to twice the body.
    std::size_t announcedLength_ = 0;
    std::size_t headBytes_ = 0;
    bool headTooLarge_ = false;
    CurlConnection::Clock::time_point headCompleteAt_;
    bool readTimedOut_ = false;
    bool tooLarge_ = false;
    bool redirectBodyLate_ = false;
    bool stopped_ = false;
};

}  // namespace soramado
