/*
 * Wraps one reused libcurl easy handle set up for HTTPS only, HTTP/1.1 over TLS 1.2, IPv4, no
 * proxy and no redirects, reaching every libcurl and OpenSSL function through curlLibrary().
 * handle() creates and configures the handle on first use and resets the per-request flags on
 * every call; close() drops the handle and flushes recorder_. libcurl's callbacks find this object
 * through their data pointers. The debug, socket and prerequest callbacks feed recorder_ and mark
 * activity. The TLS context callback adds the extra roots and installs an info callback that notes
 * a received close_notify.
 */
#include "feed/CurlConnection.h"

#include "common/UniqueFd.h"
#include "feed/CurlLibrary.h"
#include "feed/FeedRequestError.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

namespace soramado {

namespace {

template <typename T>
void set(CURL* handle, CURLoption option, T value) {
    // Any refused option throws, with the option's number in the message, so configure either sets
    // every option or throws.
    if (curlLibrary().easySetopt(handle, option, value) != CURLE_OK)
        throw FeedRequestError(ErrorKind::IdOSSLCouldNotLoadSSLLibrary,
                               QStringLiteral("libcurl refused option %1").arg(static_cast<int>(option)));
}

// Adds the certificates (and revocation lists) of a PEM file to `store`, as
// X509_STORE_load_file would, but reads only a regular file: opening a FIFO waits for a
// writer, and a device may never end.
bool addTrustedRoots(X509_STORE* store, const std::string& path) {
    // O_NONBLOCK lets the open return at once even for a FIFO, which fstat then rejects.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) return false;
    struct stat info {};
    // The type is checked on the opened descriptor itself, so the file that was checked is the one
    // that gets read.
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    const CurlLibrary& tls = curlLibrary();
    BIO* file = tls.bioNewFd(fd.get(), BIO_CLOSE);
    if (file == nullptr) return false;
    fd.release();  // the BIO closes it now
    STACK_OF(X509_INFO)* entries = tls.pemX509InfoReadBio(file, nullptr, nullptr, nullptr);
    // Freeing the BIO closes the descriptor, since it was created with BIO_CLOSE.
    tls.bioFree(file);
    if (entries == nullptr) return false;
    // Certificates and revocation lists both count; a file that yields none, or whose entries all
    // fail to be added, is a failure.
    int added = 0;
    // The stack macros name OpenSSL's functions; the loaded ones are called instead.
    for (int i = 0; i < tls.skNum(ossl_check_const_X509_INFO_sk_type(entries)); ++i) {
        const auto* entry = static_cast<const X509_INFO*>(tls.skValue(ossl_check_const_X509_INFO_sk_type(entries), i));
        if (entry->x509 != nullptr && tls.x509StoreAddCert(store, entry->x509) == 1) ++added;
        if (entry->crl != nullptr && tls.x509StoreAddCrl(store, entry->crl) == 1) ++added;
    }
    // The entries are freed with the loaded x509InfoFree, which frees the certificates and lists
    // the store does not hold.
    tls.skPopFree(ossl_check_X509_INFO_sk_type(entries), ossl_check_X509_INFO_freefunc_type(tls.x509InfoFree));
    return added > 0;
}

// Where a TLS context keeps the connection it serves.
int connectionIndex() {
    // A function-local static is allocated once, on the first call, and every TLS context then
    // shares that index.
    static const int index =
        curlLibrary().cryptoGetExNewIndex(CRYPTO_EX_INDEX_SSL_CTX, 0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

}  // namespace

void CurlConnection::HandleDeleter::operator()(CURL* handle) const noexcept { curlLibrary().easyCleanup(handle); }

CurlConnection::CurlConnection(TrafficLog& log, std::string extraCaFile, std::chrono::milliseconds connectTimeout,
                               std::size_t maxBodyBytes)
    : recorder_(log), extraCaFile_(std::move(extraCaFile)), connectTimeout_(connectTimeout),
      maxBodyBytes_(maxBodyBytes) {}

CurlConnection::~CurlConnection() { close(); }

// The handle is created and configured only once; later calls reuse it, keeping whatever libcurl
// has cached on it.
CURL* CurlConnection::handle() {
    if (!handle_) {
        std::unique_ptr<CURL, HandleDeleter> fresh(curlLibrary().easyInit());
        if (!fresh)
            throw FeedRequestError(ErrorKind::IdOSSLCouldNotLoadSSLLibrary, QStringLiteral("curl_easy_init failed"));
        // If configure throws, `fresh` frees the new handle and handle_ stays empty, so the next
        // call tries again.
        configure(fresh.get());
        handle_ = std::move(fresh);
    }
    // These are reset on every call, even when the handle is reused, so the error text and flags
    // describe only the request about to run.
    errorBuffer_[0] = '\0';
    extraRootsFailed_ = false;
    connected_ = false;
    closeNotifyReceived_ = false;
    return handle_.get();
}

void CurlConnection::close() {
    // The handle is reset before the flush, so anything its cleanup reports to recorder_ is
    // written too.
    handle_.reset();
    recorder_.flush();
}

void CurlConnection::configure(CURL* handle) {
    set(handle, CURLOPT_ERRORBUFFER, errorBuffer_.data());
    set(handle, CURLOPT_NOSIGNAL, 1L);
    set(handle, CURLOPT_PROTOCOLS_STR, "https");
    set(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // Without ALPN the server cannot move the exchange to HTTP/2.
    set(handle, CURLOPT_SSL_ENABLE_ALPN, 0L);
    set(handle, CURLOPT_SSLVERSION,
        static_cast<long>(CURL_SSLVERSION_TLSv1_2) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2));
    set(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    set(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    set(handle, CURLOPT_SSL_CTX_FUNCTION, &CurlConnection::onSslContext);
    set(handle, CURLOPT_SSL_CTX_DATA, this);
    // A cached store would carry the added roots into handles that did not ask for them.
    if (!extraCaFile_.empty()) set(handle, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    set(handle, CURLOPT_IPRESOLVE, static_cast<long>(CURL_IPRESOLVE_V4));
    set(handle, CURLOPT_PROXY, "");  // direct, whatever the environment says
    set(handle, CURLOPT_FOLLOWLOCATION, 0L);
    set(handle, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    set(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout_.count()));
    set(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBodyBytes_));

    set(handle, CURLOPT_VERBOSE, 1L);  // the debug callback feeds the traffic log
    set(handle, CURLOPT_DEBUGFUNCTION, &CurlConnection::onDebug);
    set(handle, CURLOPT_DEBUGDATA, this);
    set(handle, CURLOPT_OPENSOCKETFUNCTION, &CurlConnection::onOpenSocket);
    set(handle, CURLOPT_OPENSOCKETDATA, this);
    set(handle, CURLOPT_CLOSESOCKETFUNCTION, &CurlConnection::onCloseSocket);
    set(handle, CURLOPT_CLOSESOCKETDATA, this);
    set(handle, CURLOPT_PREREQFUNCTION, &CurlConnection::onReady);
    set(handle, CURLOPT_PREREQDATA, this);
}

// Outgoing headers and incoming headers and body reach the log; incoming TLS bytes only count as
// activity, and every other kind is ignored. libcurl requires the 0 returned here.
int CurlConnection::onDebug(CURL*, curl_infotype type, char* data, std::size_t size, void* self) {
    auto& connection = *static_cast<CurlConnection*>(self);
    const std::string_view bytes(data, size);
    switch (type) {
    case CURLINFO_HEADER_OUT:
        connection.markActivity();
        connection.recorder_.sent(bytes);
        break;
    case CURLINFO_HEADER_IN:
        connection.markActivity();
        connection.recorder_.receivedHeaderLine(bytes);
        break;
    case CURLINFO_DATA_IN:
        connection.markActivity();
        connection.recorder_.receivedBody(bytes);
        break;
    case CURLINFO_SSL_DATA_IN: connection.markActivity(); break;
    default: break;
    }
    return 0;
}

curl_socket_t CurlConnection::onOpenSocket(void* self, curlsocktype purpose, curl_sockaddr* address) {
    // Only the socket for the main connection is made here; a socket for any other purpose is
    // refused.
    if (purpose != CURLSOCKTYPE_IPCXN) return CURL_SOCKET_BAD;
    const curl_socket_t socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    // A failed socket() is not logged; its -1 goes back to libcurl as the failure.
    if (socket >= 0) static_cast<CurlConnection*>(self)->recorder_.socketOpened(socket);
    return socket;
}

int CurlConnection::onCloseSocket(void* self, curl_socket_t socket) {
    static_cast<CurlConnection*>(self)->recorder_.socketClosed(socket);
    // The socket is logged as closed before it closes, and the result of close goes back to
    // libcurl.
    return ::close(socket);
}

// libcurl calls this once the connection is up and before the request is sent, so connected_ tells
// whether the request got that far.
int CurlConnection::onReady(void* self, char*, char*, int, int) {
    auto& connection = *static_cast<CurlConnection*>(self);
    connection.recorder_.connectionReady();
    connection.markActivity();
    connection.connected_ = true;
    return CURL_PREREQFUNC_OK;
}

CURLcode CurlConnection::onSslContext(CURL*, void* sslContext, void* self) {
    auto& connection = *static_cast<CurlConnection*>(self);
    auto* context = static_cast<SSL_CTX*>(sslContext);
    // libcurl takes a TLS stream that ends without close_notify for a clean end; watch for
    // the alert, so that an answer that ends with the stream can be told from a cut one.
    const CurlLibrary& tls = curlLibrary();
    // Storing this object on the context lets onTlsInfo, which receives only the SSL object, find
    // the connection it belongs to.
    tls.sslCtxSetExData(context, connectionIndex(), &connection);
    tls.sslCtxSetInfoCallback(context, &CurlConnection::onTlsInfo);
    // With no extra file, the default trust store is left as it is.
    if (connection.extraCaFile_.empty()) return CURLE_OK;
    X509_STORE* store = tls.sslCtxGetCertStore(context);
    // extraRootsFailed_ lets the caller tell this cause apart, while the error code makes libcurl
    // abandon the transfer.
    if (store == nullptr || !addTrustedRoots(store, connection.extraCaFile_)) {
        connection.extraRootsFailed_ = true;
        return CURLE_SSL_CACERT_BADFILE;
    }
    return CURLE_OK;
}

void CurlConnection::onTlsInfo(const SSL* ssl, int where, int value) {
    // The low byte of `value` is the alert description; only a close_notify that was received
    // counts.
    if ((where & SSL_CB_READ_ALERT) != SSL_CB_READ_ALERT || (value & 0xFF) != SSL_AD_CLOSE_NOTIFY) return;
    const CurlLibrary& tls = curlLibrary();
    // A context with no connection stored on it yields null, and nothing is recorded.
    if (auto* connection = static_cast<CurlConnection*>(tls.sslCtxGetExData(tls.sslGetSslCtx(ssl), connectionIndex())))
        connection->closeNotifyReceived_ = true;
}

}  // namespace soramado
