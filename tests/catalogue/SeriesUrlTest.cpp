/*
 * Checks that composeSeriesUrl appends the fixed ondemand series path to the base URL and puts
 * both ids in as percent-encoded query values: unreserved characters such as -._~ pass unchanged,
 * while &, =, #, /, ?, space, %, +, UTF-8 bytes and a newline are escaped, so an id can neither
 * add a parameter nor change the path.
 */
#include "catalogue/ApiEndpoints.h"

#include <gtest/gtest.h>

namespace soramado {
namespace {

TEST(SeriesUrl, PutsEachIdInAsAQueryValue) {
    const struct {
        QString siteId;
        QString cornerSiteId;
        std::string query;
    } cases[] = {
        {"Z9L1V2M24L", "01", "site_id=Z9L1V2M24L&corner_site_id=01"},
        {"a-b.c_d~e", "", "site_id=a-b.c_d~e&corner_site_id="},
        {"x&corner_site_id=evil", "1#f", "site_id=x%26corner_site_id%3Devil&corner_site_id=1%23f"},
        {"../../admin?a=b c", "%41+", "site_id=..%2F..%2Fadmin%3Fa%3Db%20c&corner_site_id=%2541%2B"},
        {"英語", "\n", "site_id=%E8%8B%B1%E8%AA%9E&corner_site_id=%0A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(composeSeriesUrl("https://127.0.0.1:8443", c.siteId, c.cornerSiteId),
                  "https://127.0.0.1:8443/radio-api/app/v1/web/ondemand/series?" + c.query);
    }
}

}  // namespace
}  // namespace soramado
