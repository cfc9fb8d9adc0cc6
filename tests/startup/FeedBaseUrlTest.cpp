// feed-base-url: the address a web server gives the music folder, which every address in the
// podcast feeds starts with.

#include "QtPrinters.h"
#include "startup/FeedBaseUrl.h"

#include <gtest/gtest.h>

namespace soramado {
namespace {

struct AddressCase {
    const char* name;
    const char* text;
    const char* url;      // nullptr: refused
    const char* problem;  // when refused
};

void PrintTo(const AddressCase& c, std::ostream* out) { *out << c.name; }

class FeedBaseUrlTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(FeedBaseUrlTest, AFolderAddressIsTakenAndAnythingThatWouldChangeWhereItPointsIsRefused) {
    const AddressCase& c = GetParam();
    const FeedBaseUrl checked = checkFeedBaseUrl(QString::fromUtf8(c.text));
    if (c.url == nullptr) {
        EXPECT_EQ(checked.url, std::nullopt);
        EXPECT_EQ(checked.problem, QString::fromUtf8(c.problem));
    } else {
        EXPECT_EQ(checked.url, std::optional<QString>(QString::fromUtf8(c.url))) << checked.problem.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, FeedBaseUrlTest,
    ::testing::Values(
        AddressCase{"HttpsFolder", "https://nas.local/radio/", "https://nas.local/radio/", nullptr},
        AddressCase{"PlainHttpOnLoopback", "http://127.0.0.1:8000/", "http://127.0.0.1:8000/", nullptr},
        AddressCase{"NoPathIsTheRoot", "HTTPS://nas.local", "https://nas.local/", nullptr},
        AddressCase{"Ipv6", "https://[::1]:8443/a/b/", "https://[::1]:8443/a/b/", nullptr},
        AddressCase{"PercentEncodingKept", "https://nas.local/my%20radio/%e6%9c%9d/",
                    "https://nas.local/my%20radio/%E6%9C%9D/", nullptr},
        AddressCase{"JapaneseEncoded", "https://nas.local/ラジオ/", "https://nas.local/%E3%83%A9%E3%82%B8%E3%82%AA/",
                    nullptr},
        AddressCase{"SubDelimitersStay", "https://nas.local/a;b=c,d+e!$&'()*@:/",
                    "https://nas.local/a;b=c,d+e!$&'()*@:/", nullptr},
        AddressCase{"OtherScheme", "ftp://nas.local/", nullptr, "it does not start with http:// or https://"},
        AddressCase{"NoScheme", "nas.local/radio/", nullptr, "it does not start with http:// or https://"},
        AddressCase{"User", "https://me:secret@nas.local/radio/", nullptr,
                    "it names a user, which every feed would then show; a podcast app asks for the web server's user "
                    "and password itself"},
        AddressCase{"Query", "https://nas.local/radio/?key=1/", nullptr, "it has a query"},
        AddressCase{"Fragment", "https://nas.local/radio/#x/", nullptr, "it has a fragment"},
        AddressCase{"AFilesAddress", "https://nas.local/radio", nullptr,
                    "its path /radio does not end in /: the address of a folder does, https://nas.local/radio/"},
        AddressCase{"Space", "https://nas.local/my radio/", nullptr,
                    "its path holds \" \", which a URL path cannot hold as it is"},
        AddressCase{"Backslash", "https://nas.local/a\\b/", nullptr,
                    "its path holds \"\\\", which a URL path cannot hold as it is"},
        AddressCase{"BrokenPercent", "https://nas.local/100%/", nullptr,
                    "its path holds a % that is not followed by two hexadecimal digits"},
        AddressCase{"DotDot", "https://nas.local/radio/../", nullptr, "its path has a \"..\" segment"},
        AddressCase{"BadHost", "https://nas_local/", nullptr, "\"nas_local\" is not a host name or an IP address"},
        AddressCase{"NoHost", "https:///radio/", nullptr, "it names no host"},
        AddressCase{"BadPort", "https://nas.local:99999/", nullptr,
                    "its port \"99999\" is not a number from 1 to 65535"},
        AddressCase{"PercentInHost", "https://nas%2elocal/", nullptr, "it holds percent-encoding"}));

}  // namespace
}  // namespace soramado
