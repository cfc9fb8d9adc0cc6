/*
 * Loads libcurl, libssl and libcrypto by file name at run time and fills a CurlLibrary table with
 * the functions the feed client calls, so that nothing links against them. loadCurlLibrary only
 * opens the files and looks the names up. startedCurlLibrary adds libcurl's global start and
 * checks that its TLS is OpenSSL. curlLibrary keeps that result in a function-local static, and
 * loadCurlLibraryAhead only triggers it early. Every failure along the way is thrown as
 * FeedRequestError of kind IdOSSLCouldNotLoadSSLLibrary.
 */
#include "feed/CurlLibrary.h"

#include "feed/FeedRequestError.h"

#include <dlfcn.h>
#include <openssl/opensslv.h>

#include <string_view>

namespace soramado {

namespace {

// The files of the ABI the headers describe.
static_assert(LIBCURL_VERSION_MAJOR == 7 || LIBCURL_VERSION_MAJOR == 8, "libcurl.so.4 is the ABI of curl 7 and 8");
// The header versions and the file names must agree, since the table's pointer types come from
// these headers while the functions come from the files.
static_assert(OPENSSL_VERSION_MAJOR == 3, "libssl.so.3 and libcrypto.so.3 are the ABI of OpenSSL 3");
constexpr const char* kCurlFile = "libcurl.so.4";
constexpr const char* kSslFile = "libssl.so.3";
constexpr const char* kCryptoFile = "libcrypto.so.3";

// Every load or lookup failure is shown under the same kind; only the detail text tells them
// apart.
[[noreturn]] void fail(const QString& what) { throw FeedRequestError(ErrorKind::IdOSSLCouldNotLoadSSLLibrary, what); }

// Loaded for the rest of the process, as a linked library is: nothing is ever unloaded.
void* load(const char* file) {
    // RTLD_NOW resolves every symbol while loading, so a missing dependency fails here rather than
    // at the first call. RTLD_LOCAL keeps these symbols from serving other libraries' lookups.
    void* library = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        fail(QStringLiteral("cannot load %1: %2")
                 .arg(QString::fromLocal8Bit(file), QString::fromLocal8Bit(::dlerror())));
    return library;
}

// Function is deduced from the table member, so the cast always targets the exact type declared in
// CurlLibrary.
template <typename Function>
void find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    if (function == nullptr) fail(QStringLiteral("no %1 in the TLS libraries").arg(QLatin1String(name)));
}

}  // namespace

// The handles are not kept. Each name is looked up in the library that defines it: the curl_ names
// in libcurl, the SSL_ names in libssl and the rest in libcrypto. Any single missing name fails
// the whole load.
CurlLibrary loadCurlLibrary(const char* curlFile, const char* sslFile, const char* cryptoFile) {
    void* curl = load(curlFile);
    void* ssl = load(sslFile);
    void* crypto = load(cryptoFile);
    CurlLibrary lib{};
    find(curl, "curl_global_init", lib.globalInit);
    find(curl, "curl_version_info", lib.versionInfo);
    find(curl, "curl_easy_init", lib.easyInit);
    find(curl, "curl_easy_cleanup", lib.easyCleanup);
    find(curl, "curl_easy_setopt", lib.easySetopt);
    find(curl, "curl_easy_getinfo", lib.easyGetinfo);
    find(curl, "curl_easy_perform", lib.easyPerform);
    find(curl, "curl_slist_append", lib.slistAppend);
    find(curl, "curl_slist_free_all", lib.slistFreeAll);
    find(curl, "curl_getdate", lib.getdate);
    find(crypto, "BIO_new_fd", lib.bioNewFd);
    find(crypto, "BIO_free", lib.bioFree);
    find(crypto, "PEM_X509_INFO_read_bio", lib.pemX509InfoReadBio);
    find(crypto, "X509_INFO_free", lib.x509InfoFree);
    find(crypto, "OPENSSL_sk_num", lib.skNum);
    find(crypto, "OPENSSL_sk_value", lib.skValue);
    find(crypto, "OPENSSL_sk_pop_free", lib.skPopFree);
    find(crypto, "X509_STORE_add_cert", lib.x509StoreAddCert);
    find(crypto, "X509_STORE_add_crl", lib.x509StoreAddCrl);
    find(crypto, "CRYPTO_get_ex_new_index", lib.cryptoGetExNewIndex);
    find(ssl, "SSL_CTX_get_cert_store", lib.sslCtxGetCertStore);
    find(ssl, "SSL_CTX_set_ex_data", lib.sslCtxSetExData);
    find(ssl, "SSL_CTX_get_ex_data", lib.sslCtxGetExData);
    find(ssl, "SSL_CTX_set_info_callback", lib.sslCtxSetInfoCallback);
    find(ssl, "SSL_get_SSL_CTX", lib.sslGetSslCtx);
    return lib;
}

namespace {

// Loaded, and started once: libcurl's global start (OpenSSL's included) is made before any
// other call, on one thread.
CurlLibrary startedCurlLibrary() {
    CurlLibrary lib = loadCurlLibrary(kCurlFile, kSslFile, kCryptoFile);
    // The global start must come before any other libcurl call, so it is made here, inside the
    // one-time initialisation.
    if (lib.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) fail(QStringLiteral("curl_global_init failed"));
    const curl_version_info_data* info = lib.versionInfo(CURLVERSION_NOW);
    // The table's TLS functions are OpenSSL's, so a libcurl built on another TLS library, or
    // without TLS, is refused as if it could not start.
    if (info == nullptr || (info->features & CURL_VERSION_SSL) == 0 || info->ssl_version == nullptr ||
        !std::string_view(info->ssl_version).starts_with("OpenSSL"))
        fail(QStringLiteral("libcurl has no OpenSSL"));
    return lib;
}

}  // namespace

const CurlLibrary& curlLibrary() {
    // A start that throws leaves the value unmade, and the next call tries again.
    static const CurlLibrary library = startedCurlLibrary();
    return library;
}

void loadCurlLibraryAhead() noexcept {
    try {
        // The table is discarded; the call only fills the static.
        curlLibrary();
    } catch (const FeedRequestError&) {
        // The first request fails the same way, and reports it.
    }
}

}  // namespace soramado
