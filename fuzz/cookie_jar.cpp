// The cookie jar fed Set-Cookie values by a server. Input: lines of "<op><site><text>":
// op 's' stores <text> as a Set-Cookie value from the site, 'h' asks for the site's Cookie
// header, 't' moves the clock by <text> seconds. Cookie names are tagged with the site that
// set them, so a header shows where each of its cookies came from.
#include "FuzzCheck.h"
#include "feed/CookieJar.h"

#include <array>
#include <charconv>

using namespace soramado;
using namespace soramado::fuzz;

namespace {

const std::array<CookieJar::Site, 4> kSites{{
    {"api.example.jp", "/radio-api/app/v1/web/ondemand/series", true},
    {"www.example.jp", "/", true},
    {"127.0.0.1", "/radio-api/", true},
    {"attacker.test", "/", false},
}};

// Whether a cookie set by site `from` may ever be sent to site `to`.
bool mayReach(std::size_t from, std::size_t to) { return from == to || (from <= 1 && to <= 1); }

constexpr auto kCentury = std::chrono::seconds(100LL * 366 * 24 * 3600);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    CookieJar jar;
    const auto start = CookieJar::Clock::from_time_t(1'800'000'000);  // 2027
    auto now = start;
    while (!rest.empty()) {
        auto [line, next] = splitAt(rest, '\n');
        rest = next;
        if (line.size() < 2) continue;
        const std::size_t site = static_cast<unsigned char>(line[1]) % kSites.size();
        const std::string_view text = line.substr(2);
        switch (line[0]) {
        case 's':
            jar.store("s" + std::to_string(site) + std::string(text), kSites[site], now);
            check(jar.size() <= CookieJar::kMaxCookies, "jar holds too many cookies");
            break;
        case 'h': {
            const std::string header = jar.headerFor(kSites[site], now);
            // Tabs may stand inside a cookie (RFC 6265bis refuses the other controls only).
            for (unsigned char c : header)
                check((c >= 0x20 || c == '\t') && c != 0x7f, "header holds a control character", header);
            std::string_view items(header);
            while (!items.empty()) {
                const auto end = items.find("; ");
                const std::string_view item = items.substr(0, end);
                items = end == std::string_view::npos ? std::string_view() : items.substr(end + 2);
                check(item.size() >= 2 && item[0] == 's' && item[1] >= '0' && item[1] <= '3',
                      "cookie of unknown origin", header);
                check(mayReach(std::size_t(item[1] - '0'), site), "cookie sent to a site it may not reach", header);
            }
            break;
        }
        case 't': {
            long long seconds = 0;
            std::from_chars(text.data(), text.data() + text.size(), seconds);
            const auto moved =
                now + std::chrono::seconds(std::clamp<long long>(seconds, -kCentury.count(), kCentury.count()));
            if (moved > start - kCentury && moved < start + kCentury) now = moved;
            break;
        }
        default: break;
        }
    }
    return 0;
}
