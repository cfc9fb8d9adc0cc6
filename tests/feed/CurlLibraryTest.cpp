// libcurl and its OpenSSL are loaded at the first request; a system where they cannot be
// loaded fails that request as a TLS stack that cannot start, and the program goes on.
#include "QtPrinters.h"
#include "feed/CurlLibrary.h"
#include "feed/FeedRequestError.h"

#include <gtest/gtest.h>

#include <string>

namespace soramado {
namespace {

TEST(CurlLibraryTest, FailsAsATlsStackThatCannotStart) {
    const struct {
        const char* curl;
        const char* ssl;
        const char* crypto;
        QString detail;
    } cases[] = {
        {"libsoramado-no-such-curl.so.4", "libssl.so.3", "libcrypto.so.3",
         "cannot load libsoramado-no-such-curl.so.4: libsoramado-no-such-curl.so.4: cannot open shared object file: "
         "No such file or directory"},
        {"libcurl.so.4", "libsoramado-no-such-ssl.so.3", "libcrypto.so.3",
         "cannot load libsoramado-no-such-ssl.so.3: libsoramado-no-such-ssl.so.3: cannot open shared object file: "
         "No such file or directory"},
        // A library that is not libcurl.
        {"libz.so.1", "libssl.so.3", "libcrypto.so.3", "no curl_global_init in the TLS libraries"},
        {"libcurl.so.4", "libssl.so.3", "libz.so.1", "no BIO_new_fd in the TLS libraries"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.curl + std::string(" ") + c.ssl + " " + c.crypto);
        try {
            loadCurlLibrary(c.curl, c.ssl, c.crypto);
            ADD_FAILURE() << "loaded";
        } catch (const FeedRequestError& error) {
            EXPECT_EQ(error.kindName(), "EIdOSSLCouldNotLoadSSLLibrary");
            EXPECT_EQ(error.message(), "EIdOSSLCouldNotLoadSSLLibrary");
            EXPECT_EQ(error.detail(), c.detail);
        }
    }
}

TEST(CurlLibraryTest, TheSystemsLibrariesAreLibcurlOverOpenSsl) {
    const CurlLibrary& curl = curlLibrary();
    const curl_version_info_data* info = curl.versionInfo(CURLVERSION_NOW);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(std::string(info->ssl_version).starts_with("OpenSSL/3.")) << info->ssl_version;
    EXPECT_EQ(&curlLibrary(), &curl) << "loaded once";
}

}  // namespace
}  // namespace soramado
