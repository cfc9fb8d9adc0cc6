// Expiry times a server may send that lie beyond what the clock can count.
#include "feed/CookieJar.h"

#include <gtest/gtest.h>

namespace soramado {
namespace {

using namespace std::chrono_literals;

const auto kNow = CookieJar::Clock::from_time_t(1'800'000'000);  // 2027-01-15
const CookieJar::Site kSite{"api.example.jp", "/", true};
constexpr auto kYear = std::chrono::seconds(366 * 24 * 3600);

struct FarCase {
    const char* name;
    const char* setCookie;
    bool keptAfterAYear;
};

class CookieExpiryRange : public ::testing::TestWithParam<FarCase> {};

// Each case stores one cookie, then reads it a year later and again 69 such years later. The first
// read checks the far expiry was kept within range rather than wrapped.
TEST_P(CookieExpiryRange, KeepsOrDropsTheCookieWithoutOverflow) {
    CookieJar jar;
    jar.store(GetParam().setCookie, kSite, kNow);
    EXPECT_EQ(jar.headerFor(kSite, kNow + kYear), GetParam().keptAfterAYear ? "a=1" : "");
    // Far-future cookies are held for 68 years at most.
    EXPECT_EQ(jar.headerFor(kSite, kNow + 69 * kYear), "");
}

// The first three expiries lie past the clock's range, including a Max-Age too big for 64 bits,
// and must still be held a year on. A date before the clock's range counts as already past, so
// that cookie is never sent.
INSTANTIATE_TEST_SUITE_P(
    FarExpiries, CookieExpiryRange,
    ::testing::Values(FarCase{"YearPast2262", "a=1; Path=/; Expires=Wed, 21 Oct 201528 07:28:00 GMT", true},
                      FarCase{"HugeMaxAge", "a=1; Path=/; Max-Age=1000000000000000", true},
                      FarCase{"MaxAgePast64Bits", "a=1; Path=/; Max-Age=99999999999999999999999", true},
                      FarCase{"YearBefore1677", "a=1; Path=/; Expires=Thu, 01 Jan 1600 00:00:00 GMT", false}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace soramado
