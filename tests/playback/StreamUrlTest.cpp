// Which stream addresses from a feed may reach libvlc, ffplay or ffmpeg.
#include "playback/StreamUrl.h"

#include <gtest/gtest.h>

namespace soramado {
namespace {

// One row of the table: the address given to isPlayableStreamUrl, the answer expected, and a label
// that names the row in test output.
struct UrlCase {
    const char* label;
    QString url;
    bool playable;
};

// Lets googletest name a failing row by its label instead of printing the QString's contents.
void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.label; }

class StreamUrlCases : public ::testing::TestWithParam<UrlCase> {};

// Each row is checked as its own test, so a failure names the address by its label.
TEST_P(StreamUrlCases, OnlyPlainHttpUrlsPass) { EXPECT_EQ(isPlayableStreamUrl(GetParam().url), GetParam().playable); }

// Accepted rows are lowercase http or https with a non-empty host, including IPv6 brackets, user
// info and a non-ASCII path. Rejected rows cover option-like text, whitespace, control and format
// characters anywhere in the address, other schemes, relative paths, an upper-case scheme, a
// scheme with no host, host parts that are empty, and a scheme prefixed by another protocol.
INSTANTIATE_TEST_SUITE_P(
    Addresses, StreamUrlCases,
    ::testing::Values(
        UrlCase{"Https", "https://vod.example.jp/hls/a/index.m3u8", true},
        UrlCase{"HttpWithPortAndQuery", "http://127.0.0.1:8080/x.m3u8?a=1&b=%20", true},
        UrlCase{"Ipv6Host", "http://[::1]:8080/x.m3u8", true}, UrlCase{"UserInfo", "https://user:pw@host/x.m3u8", true},
        UrlCase{"NonAsciiPath", QStringLiteral("https://127.0.0.1/長い.m3u8"), true}, UrlCase{"Empty", "", false},
        UrlCase{"OptionLike", "-i", false}, UrlCase{"OptionBeforeUrl", "-loglevel https://127.0.0.1/x.m3u8", false},
        UrlCase{"CrLfHeaders", "http://127.0.0.1/x.m3u8\r\nX-Injected: 1", false},
        UrlCase{"Tab", "http://127.0.0.1/a\tb", false}, UrlCase{"Space", "http://127.0.0.1/a b.m3u8", false},
        UrlCase{"IdeographicSpace", QStringLiteral("http://127.0.0.1/a\u3000b"), false},
        UrlCase{"BidiOverride", QStringLiteral("http://127.0.0.1/\u202Ex"), false},
        UrlCase{"Delete", "http://127.0.0.1/\x7f", false}, UrlCase{"TcpListen", "tcp://0.0.0.0:9000?listen=1", false},
        UrlCase{"File", "file:///etc/passwd", false}, UrlCase{"Relative", "/etc/passwd", false},
        UrlCase{"UpperCaseScheme", "HTTP://127.0.0.1/x.m3u8", false}, UrlCase{"SchemeOnly", "https://", false},
        UrlCase{"NoHost", "http:///x.m3u8", false}, UrlCase{"OnlyPort", "http://:80/x.m3u8", false},
        UrlCase{"OnlyUserInfo", "http://user@/x.m3u8", false}, UrlCase{"EmptyBrackets", "http://[]/x", false},
        UrlCase{"NestedProtocol", "crypto+http://127.0.0.1/x", false}));

// The title is quoted as it stands, and a "%1" in it comes out unchanged rather than being filled
// in a second time.
TEST(StreamUrl, MessageNamesTheEpisode) {
    EXPECT_EQ(unplayableStreamMessage(QStringLiteral("朝の音楽 %1")),
              QStringLiteral("\"朝の音楽 %1\" was not started: its stream address is not an http or https URL"));
}

}  // namespace
}  // namespace soramado
