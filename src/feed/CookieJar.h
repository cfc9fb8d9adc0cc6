#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace soramado {

// The cookies a server set, held in memory only, matched by domain, path, expiry and the
// Secure flag as browsers do (RFC 6265). Public-suffix rules are not applied: the client
// talks to one API host.
//
// Both what is kept and what one request carries are bounded, and both favour the cookies a
// request lists first: longer paths, then older ones. The most specific and longest-standing
// cookies (a session set at sign-in) are the ones a server counts on, and a flood of newer
// cookies can then neither push them out of the jar nor make a request too large to answer.
class CookieJar {
public:
    using Clock = std::chrono::system_clock;

    // Where a cookie comes from or goes to.
    struct Site {
        std::string host;  // lower case
        std::string path;  // the request path, without the query
        bool secure = true;
    };

    // A full jar drops the cookie a request would list last, expired ones first.
    static constexpr std::size_t kMaxCookies = 200;
    static constexpr std::size_t kMaxCookieBytes = 4096;
    // The Cookie header's value; with "Cookie: " and its line end it stays within the 8 KiB
    // that common servers accept for one header line. A cookie that would pass it is left
    // out of that request, and the ones after it may still fit.
    static constexpr std::size_t kMaxHeaderBytes = 8000;

    // Takes one Set-Cookie value; ignores what a browser would ignore.
    void store(std::string_view setCookie, const Site& from, Clock::time_point now = Clock::now());

    // The Cookie header value for a request ("a=1; b=2"), longer paths first, then older
    // ones, within kMaxHeaderBytes; "" for none.
    std::string headerFor(const Site& to, Clock::time_point now = Clock::now());

    std::size_t size() const noexcept { return cookies_.size(); }

private:
    struct Cookie {
        std::string name;
        std::string value;
        std::string domain;
        std::string path;
        bool hostOnly = true;
        bool secure = false;
        bool persistent = false;
        Clock::time_point expiry;
        Clock::time_point created;
    };

    // Whether a request lists `a` before `b`.
    static bool listedBefore(const Cookie& a, const Cookie& b) noexcept;
    void dropExpired(Clock::time_point now);

    std::vector<Cookie> cookies_;
};

}  // namespace soramado
