/*
 * Tests how CookieJar stores Set-Cookie headers and builds a site's Cookie header. It covers
 * domain, path, expiry and Secure matching, ordering, replacement and deletion, malformed input,
 * and the limits on count, size and header length. Every case uses a fresh jar and passes the time
 * explicitly, so expiry is checked at exact offsets from kNow.
 */
#include "feed/CookieJar.h"

#include <gtest/gtest.h>

namespace soramado {
namespace {

using namespace std::chrono_literals;
using Site = CookieJar::Site;

const auto kNow = CookieJar::Clock::from_time_t(1'700'000'000);  // 2023-11-14T22:13:20Z

struct JarCase {
    const char* name;
    std::vector<std::string> setCookies;  // all from https://api.example.jp/radio-api/app/feed
    Site to;
    std::string expected;
    std::chrono::seconds later{0};
};

TEST(CookieJarTest, MatchesDomainPathExpiryAndSecureAsBrowsersDo) {
    const Site from{"api.example.jp", "/radio-api/app/feed", true};
    const JarCase cases[] = {
        {"host only", {"a=1"}, {"api.example.jp", "/", true}, ""},  // default path is /radio-api/app
        {"default path", {"a=1"}, {"api.example.jp", "/radio-api/app/other", true}, "a=1"},
        {"host only not to subdomain", {"a=1; Path=/"}, {"x.api.example.jp", "/", true}, ""},
        {"domain to subdomain", {"a=1; Domain=.example.jp; Path=/"}, {"x.example.jp", "/", true}, "a=1"},
        {"foreign domain refused", {"a=1; Domain=other.jp; Path=/"}, {"other.jp", "/", true}, ""},
        {"suffix is not a domain match", {"a=1; Domain=example.jp; Path=/"}, {"badexample.jp", "/", true}, ""},
        {"path prefix needs a slash", {"a=1; Path=/radio"}, {"api.example.jp", "/radio-api", true}, ""},
        {"path below", {"a=1; Path=/radio-api"}, {"api.example.jp", "/radio-api/x", true}, "a=1"},
        {"secure only over https", {"a=1; Path=/; Secure"}, {"api.example.jp", "/", false}, ""},
        {"longer path first",
         {"a=1; Path=/", "b=2; Path=/radio-api", "c=3; Path=/"},
         {"api.example.jp", "/radio-api/x", true},
         "b=2; a=1; c=3"},
        {"replaced keeps order",
         {"a=1; Path=/", "b=2; Path=/", "a=9; Path=/"},
         {"api.example.jp", "/", true},
         "a=9; b=2"},
        {"max-age expires", {"a=1; Path=/; Max-Age=60"}, {"api.example.jp", "/", true}, "", 61s},
        {"max-age still valid", {"a=1; Path=/; Max-Age=60"}, {"api.example.jp", "/", true}, "a=1", 59s},
        {"gone at its expiry instant", {"a=1; Path=/; Max-Age=60"}, {"api.example.jp", "/", true}, "", 60s},
        {"max-age wins over expires",
         {"a=1; Path=/; Expires=Wed, 01 Jan 2020 00:00:00 GMT; Max-Age=60"},
         {"api.example.jp", "/", true},
         "a=1"},
        {"past expires deletes",
         {"a=1; Path=/", "a=1; Path=/; Expires=Wed, 01 Jan 2020 00:00:00 GMT"},
         {"api.example.jp", "/", true},
         ""},
        {"zero max-age deletes", {"a=1; Path=/", "a=; Path=/; Max-Age=0"}, {"api.example.jp", "/", true}, ""},
        {"no equals sign ignored", {"flag; Path=/"}, {"api.example.jp", "/", true}, ""},
        {"empty value kept", {"a=; Path=/"}, {"api.example.jp", "/", true}, "a="},
        {"blanks trimmed", {"  a = 1 ;Path=/ "}, {"api.example.jp", "/", true}, "a=1"},
    };
    // A new jar per case keeps earlier cases' cookies out. The 60 s cases show a Max-Age cookie is
    // sent at 59 s but not at its expiry instant or after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CookieJar jar;
        for (const auto& header : c.setCookies) jar.store(header, from, kNow);
        EXPECT_EQ(jar.headerFor(c.to, kNow + c.later), c.expected);
    }
}

TEST(CookieJarTest, IpHostsGetNoDomainCookiesAndTheJarStaysBounded) {
    CookieJar jar;
    const Site ip{"127.0.0.1", "/", true};
    // A Domain attribute naming part of an IP host is refused, so only the host-only b is sent.
    jar.store("a=1; Domain=0.0.1", ip, kNow);
    jar.store("b=2", ip, kNow);
    EXPECT_EQ(jar.headerFor(ip, kNow), "b=2");

    // 500 distinct names are stored, and the jar keeps no more than kMaxCookies of them.
    for (int i = 0; i < 500; ++i) jar.store("n" + std::to_string(i) + "=v", ip, kNow);
    EXPECT_EQ(jar.size(), CookieJar::kMaxCookies);
    // A cookie longer than kMaxCookieBytes and one whose value holds CR LF must never reach the
    // header.
    jar.store("big=" + std::string(CookieJar::kMaxCookieBytes, 'x'), ip, kNow);
    jar.store("evil=1\r\nX-Injected: 1", ip, kNow);
    EXPECT_EQ(jar.headerFor(ip, kNow).find("big="), std::string::npos);
    EXPECT_EQ(jar.headerFor(ip, kNow).find("evil"), std::string::npos);
}

// Matching cookies are listed by path length, then by when they were set. A cookie is skipped once
// adding it would take the header past its budget.
TEST(CookieJarTest, OneRequestCarriesAtMostTheBudgetListingOrderFirst) {
    const Site site{"api.example.jp", "/radio-api/feed", true};
    const std::string big(3980, 'v');
    CookieJar jar;
    jar.store("session=1; Path=/", site, kNow);
    // Each big cookie is stored a second after the one before, so with equal paths they are listed
    // in the order they were set.
    for (int i = 0; i < 40; ++i) jar.store("b" + std::to_string(i) + "=" + big + "; Path=/", site, kNow + 1s * (i + 1));
    jar.store("deep=2; Path=/radio-api", site, kNow + 50s);
    jar.store("late=3; Path=/", site, kNow + 60s);
    // deep (longer path), session, b0 and b1 come to 7987 bytes; every other big one would
    // pass 8000, the small late one still fits.
    const std::string expected = "deep=2; session=1; b0=" + big + "; b1=" + big + "; late=3";
    // The cookies take 6 + 9 + 3983 + 3983 + 6 bytes, and four "; " separators bring the total to
    // 7995.
    ASSERT_EQ(expected.size(), 7995u);
    EXPECT_EQ(jar.headerFor(site, kNow + 61s), expected);
}

TEST(CookieJarTest, AFullJarDropsExpiredCookiesBeforeLiveOnes) {
    CookieJar jar;
    const Site site{"api.example.jp", "/", true};
    jar.store("session=1; Path=/", site, kNow);
    jar.store("old=1; Path=/; Max-Age=10", site, kNow + 1s);
    // n2 to n199 fill the jar to 200, together with session and old.
    for (int i = 2; i < 200; ++i) jar.store("n" + std::to_string(i) + "=v; Path=/", site, kNow + 1s * i);
    ASSERT_EQ(jar.size(), 200u);

    // old expired at kNow + 11 s, so the full jar drops it to make room for a and keeps session,
    // its oldest live cookie.
    jar.store("a=1; Path=/", site, kNow + 300s);
    EXPECT_EQ(jar.size(), 200u);
    const std::string header = jar.headerFor(site, kNow + 300s);
    EXPECT_TRUE(header.starts_with("session=1; n2=v;")) << header;
    EXPECT_TRUE(header.ends_with("; n199=v; a=1")) << header;
}

TEST(CookieJarTest, AFullJarDropsItsOldestCookieNotTheNewOne) {
    CookieJar jar;
    const Site site{"api.example.jp", "/", true};
    for (int i = 0; i < 200; ++i)
        jar.store("n" + std::to_string(i) + "=v; Path=/", site, kNow + std::chrono::seconds(i));
    ASSERT_EQ(jar.size(), 200u);
    // No cookie has expired here, so the oldest, n0, gives way.
    jar.store("fresh=1", site, kNow + 300s);  // a session cookie, as a login would set

    EXPECT_EQ(jar.size(), 200u);
    const std::string header = jar.headerFor(site, kNow + 301s);
    EXPECT_TRUE(header.starts_with("n1=v; n2=v; ")) << header;
    EXPECT_TRUE(header.ends_with("; n198=v; n199=v; fresh=1")) << header;
}

}  // namespace
}  // namespace soramado
