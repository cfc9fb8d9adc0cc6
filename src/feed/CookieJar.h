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
class CookieJar {
public:
    using Clock = std::chrono::system_clock;

    // Where a cookie comes from or goes to.
    struct Site {
        std::string host;  // lower case
        std::string path;  // the request path, without the query
        bool secure = true;
    };

    static constexpr std::size_t kMaxCookies = 200;
    static constexpr std::size_t kMaxCookieBytes = 4096;

    // Takes one Set-Cookie value; ignores what a browser would ignore.
    void store(std::string_view setCookie, const Site& from, Clock::time_point now = Clock::now());

    // The Cookie header value for a request ("a=1; b=2"), longer paths first; "" for none.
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

    void dropExpired(Clock::time_point now);

    std::vector<Cookie> cookies_;
};

}  // namespace soramado
