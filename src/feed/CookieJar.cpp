/*
 * Parses Set-Cookie values into the jar and builds the Cookie header for each request. store
 * rejects oversized values and control characters, splits the name and value from the attributes,
 * applies the domain, path and Secure rules, and turns Max-Age or Expires into an expiry. It then
 * replaces, deletes or adds the cookie, trimming the jar once it grows past kMaxCookies. headerFor
 * drops expired cookies, keeps those that match the request's host, path and Secure flag, orders
 * them with listedBefore and joins them within kMaxHeaderBytes.
 */
#include "feed/CookieJar.h"

#include "common/AsciiText.h"
#include "feed/CurlLibrary.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

namespace soramado {

namespace {

bool hasControlCharacter(std::string_view text) {
    // A tab is allowed; any other C0 control character or DEL is refused.
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; });
}

bool isIpAddress(const std::string& host) {
    unsigned char buffer[16];
    std::string bare = host;
    if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
    // Brackets are stripped, so "[::1]" is recognised as IPv6; both address families are tried.
    return inet_pton(AF_INET, bare.c_str(), buffer) == 1 || inet_pton(AF_INET6, bare.c_str(), buffer) == 1;
}

bool domainMatches(const std::string& host, const std::string& domain) {
    if (host == domain) return true;
    // api.example.com matches example.com because a dot comes right before the suffix;
    // badexample.com does not, and an IP address matches only itself.
    return !isIpAddress(host) && host.size() > domain.size() && host.ends_with(domain) &&
           host[host.size() - domain.size() - 1] == '.';
}

// Cookie path /api matches /api, /api/ and /api/v1 but not /apis; cookie path /api/ matches /api/x
// but not /api.
bool pathMatches(std::string_view requestPath, std::string_view cookiePath) {
    if (requestPath == cookiePath) return true;
    if (!requestPath.starts_with(cookiePath)) return false;
    // This is reached only when requestPath is strictly longer, so the index is the character
    // right after the prefix.
    return cookiePath.ends_with('/') || requestPath[cookiePath.size()] == '/';
}

// The directory of the request path, as RFC 6265 5.1.4 defines it.
std::string defaultPath(std::string_view requestPath) {
    // /a/b/c gives /a/b and /a gives /; an empty or relative path also gives /.
    if (!requestPath.starts_with('/')) return "/";
    const auto lastSlash = requestPath.rfind('/');
    return lastSlash == 0 ? "/" : std::string(requestPath.substr(0, lastSlash));
}

// Any negative number becomes 0, which means expire now. Empty text, non-digits or a lone minus
// give nothing, so the attribute is ignored. Digits too large for long long become INT_MAX
// seconds.
std::optional<long long> parseMaxAge(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const bool negative = text.front() == '-';
    const std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    if (negative) return 0;
    long long value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc::result_out_of_range || end != digits.data() + digits.size())
        return std::numeric_limits<int>::max();  // far enough in the future
    return value;
}

// A time_point counts nanoseconds and ends in 2262, so an expiry a server sets further out
// (year 201528, Max-Age=10^15) would overflow it; such cookies live 68 years instead.
constexpr long long kLongestLifeSeconds = std::numeric_limits<int32_t>::max();

// A server date in year 201528 is clamped to now plus 2^31−1 seconds, about 68 years; dates far in
// the past are clamped the same way.
CookieJar::Clock::time_point expiryAt(CookieJar::Clock::time_point now, time_t when) {
    const time_t from = CookieJar::Clock::to_time_t(now);
    return CookieJar::Clock::from_time_t(
        std::clamp<time_t>(when, from - kLongestLifeSeconds, from + kLongestLifeSeconds));
}

}  // namespace

void CookieJar::store(std::string_view setCookie, const Site& from, Clock::time_point now) {
    // A value that breaks either rule is dropped whole.
    if (setCookie.size() > kMaxCookieBytes || hasControlCharacter(setCookie)) return;
    const auto firstSemicolon = setCookie.find(';');
    const std::string_view pair = setCookie.substr(0, firstSemicolon);
    const auto equals = pair.find('=');
    // A pair with no '=' is ignored.
    if (equals == std::string_view::npos) return;

    Cookie cookie;
    cookie.name = std::string(ascii::trimBlanks(pair.substr(0, equals)));
    cookie.value = std::string(ascii::trimBlanks(pair.substr(equals + 1)));
    // "=v" has an empty name and is ignored.
    if (cookie.name.empty()) return;
    cookie.created = now;

    std::optional<Clock::time_point> expires;
    std::optional<long long> maxAge;
    std::string domain;
    std::string path;
    std::string_view attributes =
        firstSemicolon == std::string_view::npos ? std::string_view() : setCookie.substr(firstSemicolon + 1);
    while (!attributes.empty()) {
        const auto end = attributes.find(';');
        const std::string_view attribute = attributes.substr(0, end);
        attributes = end == std::string_view::npos ? std::string_view() : attributes.substr(end + 1);
        const auto eq = attribute.find('=');
        // Attribute names are case-insensitive; unknown ones are skipped, and a later attribute of
        // the same name overwrites an earlier one.
        const std::string name = ascii::lowerCase(ascii::trimBlanks(attribute.substr(0, eq)));
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view() : ascii::trimBlanks(attribute.substr(eq + 1));
        if (name == "expires") {
            // getdate returns -1 for a date it cannot read, and such an Expires is ignored.
            const time_t when = curlLibrary().getdate(std::string(value).c_str(), nullptr);
            if (when != -1) expires = expiryAt(now, when);
        } else if (name == "max-age") {
            if (const auto seconds = parseMaxAge(value)) maxAge = seconds;
        } else if (name == "domain") {
            std::string_view bare = value;
            // A leading dot is dropped, so ".example.com" and "example.com" store alike.
            if (bare.starts_with('.')) bare.remove_prefix(1);
            domain = ascii::lowerCase(bare);
        } else if (name == "path") {
            path = std::string(value);
        } else if (name == "secure") {
            cookie.secure = true;
        }
    }

    if (domain.empty()) {
        cookie.domain = from.host;
    } else {
        if (!domainMatches(from.host, domain)) return;  // a host may not set cookies for others
        cookie.domain = domain;
        cookie.hostOnly = false;
    }
    // A path that is missing or does not start with '/' falls back to the request's directory.
    cookie.path = path.starts_with('/') ? path : defaultPath(from.path);
    // A Secure cookie set over a non-secure request is dropped.
    if (cookie.secure && !from.secure) return;

    // Max-Age wins over Expires whatever their order. Zero or a negative value gives
    // time_point::min, so the cookie is already expired.
    if (maxAge) {
        cookie.persistent = true;
        cookie.expiry = *maxAge <= 0 ? Clock::time_point::min()
                                     : now + std::chrono::seconds(std::min(*maxAge, kLongestLifeSeconds));
    } else if (expires) {
        cookie.persistent = true;
        cookie.expiry = *expires;
    }

    // A cookie is identified by its name, domain and path; a cookie that matches all three
    // replaces the one stored.
    const auto same = std::find_if(cookies_.begin(), cookies_.end(), [&](const Cookie& c) {
        return c.name == cookie.name && c.domain == cookie.domain && c.path == cookie.path;
    });
    const bool expired = cookie.persistent && cookie.expiry <= now;  // an expiry in the past deletes
    if (same != cookies_.end()) {
        if (expired) {
            cookies_.erase(same);
        } else {
            cookie.created = same->created;  // a replaced cookie keeps its place in the order
            *same = std::move(cookie);
        }
        return;
    }
    // An expired cookie with no earlier copy is simply not stored.
    if (expired) return;
    cookies_.push_back(std::move(cookie));
    if (cookies_.size() <= kMaxCookies) return;
    // Expired cookies go first, and only if the jar is still over the limit is another one
    // removed.
    dropExpired(now);
    if (cookies_.size() <= kMaxCookies) return;
    // Then the oldest: the one just stored (a fresh session, say) must reach the next request.
    cookies_.erase(std::min_element(cookies_.begin(), cookies_.end(),
                                    [](const Cookie& a, const Cookie& b) { return a.created < b.created; }));
}

// /api/v1 is listed before /api; of two cookies on /api, the one created first is listed first.
bool CookieJar::listedBefore(const Cookie& a, const Cookie& b) noexcept {
    if (a.path.size() != b.path.size()) return a.path.size() > b.path.size();
    return a.created < b.created;
}

std::string CookieJar::headerFor(const Site& to, Clock::time_point now) {
    dropExpired(now);
    std::vector<const Cookie*> matching;
    for (const auto& cookie : cookies_) {
        // A host-only cookie needs the exact host, while a domain cookie also matches the domain's
        // subdomains.
        const bool domainOk = cookie.hostOnly ? to.host == cookie.domain : domainMatches(to.host, cookie.domain);
        if (domainOk && pathMatches(to.path, cookie.path) && (!cookie.secure || to.secure)) matching.push_back(&cookie);
    }
    // A stable sort keeps jar order among cookies with equal path length and creation time.
    std::stable_sort(matching.begin(), matching.end(),
                     [](const Cookie* a, const Cookie* b) { return listedBefore(*a, *b); });
    std::string header;
    for (const Cookie* cookie : matching) {
        const std::size_t separator = header.empty() ? 0 : 2;
        // A cookie that does not fit is skipped without ending the loop: with 7990 bytes used, a
        // 20-byte name=value pair is skipped (7990+2+20 > 8000) and a later 5-byte one is still
        // added.
        if (header.size() + separator + cookie->name.size() + 1 + cookie->value.size() > kMaxHeaderBytes) continue;
        if (separator != 0) header += "; ";
        header += cookie->name + "=" + cookie->value;
    }
    return header;
}

void CookieJar::dropExpired(Clock::time_point now) {
    // Session cookies have no expiry and stay until the jar drops them.
    std::erase_if(cookies_, [now](const Cookie& c) { return c.persistent && c.expiry <= now; });
}

}  // namespace soramado
