// The address and limits a front end starts from when no setting says otherwise; the settings
// that change them are read in src/startup (tests/startup).
#include "catalogue/ApiEndpoints.h"
#include "feed/FeedClientSettings.h"

#include <gtest/gtest.h>

namespace soramado {
namespace {

TEST(ApiBaseUrlTest, BuiltInAddressIsHttpsWithoutTrailingSlash) {
    const std::string builtIn = builtInApiBaseUrl();
    EXPECT_TRUE(builtIn.starts_with("https://")) << builtIn;
    EXPECT_FALSE(builtIn.ends_with('/'));

    EXPECT_EQ(newArrivalsUrl("https://h"), "https://h/radio-api/app/v1/web/ondemand/corners/new_arrivals");
}

TEST(FeedClientSettingsTest, DefaultsTrustOnlyTheSystemAndBoundEveryWait) {
    const FeedClientSettings settings;
    EXPECT_EQ(settings.extraCaFile, "");
    EXPECT_EQ(settings.connectTimeout, std::chrono::seconds(15));
    EXPECT_EQ(settings.readTimeout, std::chrono::seconds(30));
    EXPECT_EQ(settings.totalTimeout, std::chrono::seconds(120));
    EXPECT_EQ(settings.redirectBodyWait, std::chrono::seconds(5));
    EXPECT_EQ(settings.maxBodyBytes, 64u * 1024 * 1024);
}

}  // namespace
}  // namespace soramado
