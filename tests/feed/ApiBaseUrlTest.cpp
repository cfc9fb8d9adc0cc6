/*
 * Checks that ApiBaseUrl uses SORAMADO_API_BASE_URL when it is set and not empty, dropping its
 * trailing slash, and otherwise gives an https base without one. Also checks that newArrivalsUrl
 * appends its fixed path to the base it is given.
 */
#include "ApiBaseUrl.h"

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
    EXPECT_EQ(ApiBaseUrl(), builtIn);
    ::unsetenv("SORAMADO_API_BASE_URL");

    EXPECT_EQ(newArrivalsUrl("https://h"), "https://h/radio-api/app/v1/web/ondemand/corners/new_arrivals");
}

}  // namespace
}  // namespace soramado
