/*
 * Checks that SORAMADO_API_BASE_URL replaces the built-in API origin, with its trailing slash
 * dropped, and that an empty value falls back to the built-in one. It also checks that
 * FeedClientSettings::fromEnvironment reads SORAMADO_CA_FILE and carries fixed timeouts and a 64
 * MiB body limit.
 */
#include "catalogue/ApiEndpoints.h"
#include "feed/FeedClientSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace soramado {
namespace {

TEST(ApiBaseUrlTest, EnvironmentOverridesTheBuiltInValue) {
    ::unsetenv("SORAMADO_API_BASE_URL");
    const std::string builtIn = ApiBaseUrl();
    EXPECT_TRUE(builtIn.starts_with("https://")) << builtIn;
    EXPECT_FALSE(builtIn.ends_with('/'));

    ::setenv("SORAMADO_API_BASE_URL", "https://api.example.jp:8443/", 1);
    EXPECT_EQ(ApiBaseUrl(), "https://api.example.jp:8443");
    ::setenv("SORAMADO_API_BASE_URL", "", 1);
    // An empty variable counts as unset.
    EXPECT_EQ(ApiBaseUrl(), builtIn);
    ::unsetenv("SORAMADO_API_BASE_URL");

    EXPECT_EQ(newArrivalsUrl("https://h"), "https://h/radio-api/app/v1/web/ondemand/corners/new_arrivals");
}

TEST(FeedClientSettingsTest, ExtraRootsComeFromTheEnvironment) {
    ::unsetenv("SORAMADO_CA_FILE");
    EXPECT_EQ(FeedClientSettings::fromEnvironment().extraCaFile, "");
    ::setenv("SORAMADO_CA_FILE", "/etc/soramado/ca.pem", 1);
    const FeedClientSettings settings = FeedClientSettings::fromEnvironment();
    ::unsetenv("SORAMADO_CA_FILE");
    EXPECT_EQ(settings.extraCaFile, "/etc/soramado/ca.pem");
    EXPECT_EQ(settings.connectTimeout, std::chrono::seconds(15));
    EXPECT_EQ(settings.readTimeout, std::chrono::seconds(30));
    EXPECT_EQ(settings.totalTimeout, std::chrono::seconds(120));
    EXPECT_EQ(settings.redirectBodyWait, std::chrono::seconds(5));
    EXPECT_EQ(settings.maxBodyBytes, 64u * 1024 * 1024);
}

}  // namespace
}  // namespace soramado
