#pragma once

#include <curl/curl.h>
#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/stack.h>
#include <openssl/x509.h>

namespace soramado {

// libcurl and the OpenSSL under it, loaded at the first request instead of at start-up: they
// bring two dozen libraries with them (Kerberos, LDAP, GnuTLS for RTMP, ...), which a window
// that is only being shown does not need, and a run that never fetches never loads them.
// Only the functions the feed client calls are looked up.
struct CurlLibrary {
    decltype(&::curl_global_init) globalInit;
    decltype(&::curl_version_info) versionInfo;
    decltype(&::curl_easy_init) easyInit;
    decltype(&::curl_easy_cleanup) easyCleanup;
    decltype(&::curl_easy_setopt) easySetopt;
    decltype(&::curl_easy_getinfo) easyGetinfo;
    decltype(&::curl_easy_perform) easyPerform;
    decltype(&::curl_slist_append) slistAppend;
    decltype(&::curl_slist_free_all) slistFreeAll;
    decltype(&::curl_getdate) getdate;

    // The TLS context's store of trusted roots and the connection kept with it.
    decltype(&::BIO_new_fd) bioNewFd;
    decltype(&::BIO_free) bioFree;
    decltype(&::PEM_X509_INFO_read_bio) pemX509InfoReadBio;
    decltype(&::X509_INFO_free) x509InfoFree;
    decltype(&::OPENSSL_sk_num) skNum;
    decltype(&::OPENSSL_sk_value) skValue;
    decltype(&::OPENSSL_sk_pop_free) skPopFree;
    decltype(&::X509_STORE_add_cert) x509StoreAddCert;
    decltype(&::X509_STORE_add_crl) x509StoreAddCrl;
    decltype(&::CRYPTO_get_ex_new_index) cryptoGetExNewIndex;
    decltype(&::SSL_CTX_get_cert_store) sslCtxGetCertStore;
    decltype(&::SSL_CTX_set_ex_data) sslCtxSetExData;
    decltype(&::SSL_CTX_get_ex_data) sslCtxGetExData;
    decltype(&::SSL_CTX_set_info_callback) sslCtxSetInfoCallback;
    decltype(&::SSL_get_SSL_CTX) sslGetSslCtx;
};

// The system's libcurl.so.4, libssl.so.3 and libcrypto.so.3, loaded and started (libcurl's
// global start, OpenSSL's with it) at the first call, and at the next after one that failed.
// Throws FeedRequestError "EIdOSSLCouldNotLoadSSLLibrary" when they cannot be loaded, lack a
// function or do not start, or when libcurl's TLS is not OpenSSL, as a TLS stack that cannot
// start does.
const CurlLibrary& curlLibrary();

// The named files, loaded, without the start.
CurlLibrary loadCurlLibrary(const char* curlFile, const char* sslFile, const char* cryptoFile);

// Loads them now, when they can be, so that the first request does not wait for them: for a
// front end that has shown itself and waits for the user. A failure is left for that request
// to meet and report.
void loadCurlLibraryAhead() noexcept;

}  // namespace soramado
