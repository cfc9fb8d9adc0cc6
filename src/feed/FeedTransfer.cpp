/*
 * Collects one answer from libcurl's callbacks. onHeader passes each head line to headerLine,
 * which tracks status, reason, framing and cookies, and starts over at each status line. onBody
 * appends into body_ within the size limit. onProgress, called even while nothing arrives, checks
 * the stop flag, the redirect body wait and the read timeout. Every check that fails sets a flag
 * and aborts the transfer; FeedClient reads those flags after perform to name the failure. attach
 * must come before perform, and the object must outlive it.
 */
#include "feed/FeedTransfer.h"

#include "common/AsciiText.h"
#include "common/FeedText.h"
#include "feed/CurlLibrary.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace soramado {

namespace {

// The value of a Content-Length line, or 0 when it is not a plain decimal number (libcurl
// itself refuses such an answer).
std::size_t contentLength(std::string_view value) {
    // For example, " 1234\r\n" gives 1234, while "12a" gives 0 because parsing stops short of the
    // end, and a value too large for size_t also gives 0.
    value = ascii::trimBlanksAndLineEnd(value);
    std::size_t length = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    return error == std::errc() && end == value.data() + value.size() ? length : 0;
}

}  // namespace

FeedTransfer::FeedTransfer(CurlConnection& connection, CookieJar& cookies, CookieJar::Site site, Limits limits)
    : connection_(connection), cookies_(cookies), site_(std::move(site)), limits_(limits) {}

void FeedTransfer::attach(CURL* handle) {
    const CurlLibrary& curl = curlLibrary();
    // The callbacks are static, and libcurl hands this object back to them through the matching
    // DATA pointers.
    curl.easySetopt(handle, CURLOPT_WRITEFUNCTION, &FeedTransfer::onBody);
    curl.easySetopt(handle, CURLOPT_WRITEDATA, this);
    curl.easySetopt(handle, CURLOPT_HEADERFUNCTION, &FeedTransfer::onHeader);
    curl.easySetopt(handle, CURLOPT_HEADERDATA, this);
    curl.easySetopt(handle, CURLOPT_XFERINFOFUNCTION, &FeedTransfer::onProgress);
    curl.easySetopt(handle, CURLOPT_XFERINFODATA, this);
    // Without this, libcurl would never call onProgress, and neither the stop nor the timeouts
    // would be noticed.
    curl.easySetopt(handle, CURLOPT_NOPROGRESS, 0L);
}

std::size_t FeedTransfer::onBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto& transfer = *static_cast<FeedTransfer*>(self);
    const std::size_t bytes = size * count;
    // Only the start of a redirect body is timed: once a byte has arrived, the rest is accepted
    // without this wait.
    if (transfer.isRedirect() && transfer.body_.empty() &&
        CurlConnection::Clock::now() - transfer.headCompleteAt_ > transfer.limits_.redirectBodyWait) {
        transfer.redirectBodyLate_ = true;
        return CURL_WRITEFUNC_ERROR;
    }
    // This is written as a subtraction to avoid overflowing the sum. It cannot go below zero
    // because body_ never grows past maxBodyBytes: with a limit of 100 and 95 bytes held, a 6-byte
    // chunk is refused.
    if (bytes > transfer.limits_.maxBodyBytes - transfer.body_.size()) {
        transfer.tooLarge_ = true;
        return CURL_WRITEFUNC_ERROR;
    }
    // Space is reserved once, on the first chunk, and never beyond the limit, however large the
    // announced length.
    if (transfer.body_.empty() && transfer.announcedLength_ > 0)
        transfer.body_.reserve(std::min(transfer.announcedLength_, transfer.limits_.maxBodyBytes) + FeedText::kPadding);
    transfer.body_.append(data, bytes);
    return bytes;
}

std::size_t FeedTransfer::onHeader(char* data, std::size_t size, std::size_t count, void* self) {
    // Returning a count other than the one given makes libcurl abort the transfer.
    return static_cast<FeedTransfer*>(self)->headerLine(std::string_view(data, size * count)) ? size * count : 0;
}

bool FeedTransfer::headerLine(std::string_view line) {
    if (line.starts_with("HTTP/")) {  // a new answer begins: an interim one or the final one
        const auto space = line.find(' ');
        long code = 0;
        reason_.clear();
        if (space != std::string_view::npos) {
            // For example, "HTTP/1.1 301 Moved Permanently\r\n" gives 301 and "Moved Permanently".
            // Without digits, the code stays 0 and the whole rest becomes the reason.
            const auto [end, error] = std::from_chars(line.data() + space + 1, line.data() + line.size(), code);
            static_cast<void>(error);
            reason_ = ascii::trimBlanksAndLineEnd(std::string_view(end, line.data() + line.size() - end));
        }
        status_ = code;
        headComplete_ = false;
        framed_ = false;
        announcedLength_ = 0;
        headBytes_ = 0;
    }
    // The count restarts with each answer, so interim heads do not use up the final one's
    // allowance.
    headBytes_ += line.size();
    if (headBytes_ > kMaxHeadBytes) {
        headTooLarge_ = true;
        return false;
    }
    if (line.starts_with("HTTP/")) return true;
    if (ascii::trimBlanksAndLineEnd(line).empty()) {
        // For example, 100 Continue is interim and the real head follows it, while 101 ends the
        // head like any final answer.
        const bool interim = status_ / 100 == 1 && status_ != 101;
        if (!interim) {
            headComplete_ = true;
            headCompleteAt_ = CurlConnection::Clock::now();
        }
        return true;
    }
    if (ascii::startsWithIgnoringCase(line, "set-cookie:")) {
        // 11 is the length of "set-cookie:", so only the value is stored, for the site of this
        // request.
        cookies_.store(ascii::trimBlanksAndLineEnd(line.substr(11)), site_);
    } else if (ascii::startsWithIgnoringCase(line, "content-length:")) {
        framed_ = true;
        // 15 is the length of "content-length:". A value that is not a plain number leaves only
        // the framed mark, with no announced length.
        announcedLength_ = contentLength(line.substr(15));
    } else if (ascii::startsWithIgnoringCase(line, "transfer-encoding:")) {
        framed_ = true;
    }
    return true;
}

int FeedTransfer::onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& transfer = *static_cast<FeedTransfer*>(self);
    // libcurl calls this at least once a second, whatever the server sends.
    if (transfer.limits_.stop != nullptr && transfer.limits_.stop->load()) {
        transfer.stopped_ = true;
        return 1;
    }
    const auto now = CurlConnection::Clock::now();
    // Unlike the check in onBody, this one also fires when no body byte arrives at all.
    if (transfer.headComplete_ && transfer.isRedirect() && transfer.body_.empty() &&
        now - transfer.headCompleteAt_ > transfer.limits_.redirectBodyWait) {
        transfer.redirectBodyLate_ = true;
        return 1;
    }
    // lastActivity moves with every byte heard from the server, so this is the longest silence
    // allowed. It applies only once connected, since before that the connect timeout rules.
    if (transfer.connection_.connected() && now - transfer.connection_.lastActivity() > transfer.limits_.readTimeout) {
        transfer.readTimedOut_ = true;
        return 1;
    }
    return 0;
}

}  // namespace soramado
