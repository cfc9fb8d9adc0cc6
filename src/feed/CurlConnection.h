#pragma once

#include "feed/TrafficRecorder.h"

#include <curl/curl.h>
#include <openssl/types.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>

namespace soramado {

// The one libcurl easy handle of a feed client with the settings that never change, and
// the connection it keeps between requests. Closing drops the handle and with it the
// connection; the next handle() makes a fresh one.
class CurlConnection {
public:
    using Clock = std::chrono::steady_clock;

    CurlConnection(TrafficLog& log, std::string extraCaFile, std::chrono::milliseconds connectTimeout,
                   std::size_t maxBodyBytes);
    ~CurlConnection();
    CurlConnection(const CurlConnection&) = delete;
    CurlConnection& operator=(const CurlConnection&) = delete;

    // The easy handle, made on first use. Throws FeedRequestError
    // "EIdOSSLCouldNotLoadSSLLibrary" when libcurl or its OpenSSL cannot start.
    CURL* handle();
    void close();

    // When the server was last heard from (handshake bytes included) or a request went out.
    Clock::time_point lastActivity() const noexcept { return lastActivity_; }
    void markActivity() noexcept { lastActivity_ = Clock::now(); }
    // Whether the current request has a connection (TLS included); until then only the
    // connect time limit applies.
    bool connected() const noexcept { return connected_; }
    // libcurl's words about the last failure.
    const char* errorText() const noexcept { return errorBuffer_.data(); }
    bool extraRootsFailed() const noexcept { return extraRootsFailed_; }
    // Whether the server ended TLS with close_notify during the current request.
    bool closeNotifyReceived() const noexcept { return closeNotifyReceived_; }

private:
    struct HandleDeleter {
        void operator()(CURL* handle) const noexcept;
    };

    void configure(CURL* handle);
    static int onDebug(CURL* handle, curl_infotype type, char* data, std::size_t size, void* self);
    static curl_socket_t onOpenSocket(void* self, curlsocktype purpose, curl_sockaddr* address);
    static int onCloseSocket(void* self, curl_socket_t socket);
    static int onReady(void* self, char* remoteIp, char* localIp, int remotePort, int localPort);
    static CURLcode onSslContext(CURL* handle, void* sslContext, void* self);
    static void onTlsInfo(const SSL* ssl, int where, int value);

    TrafficRecorder recorder_;
    std::string extraCaFile_;
    std::chrono::milliseconds connectTimeout_;
    std::size_t maxBodyBytes_;
    Clock::time_point lastActivity_ = Clock::now();
    bool extraRootsFailed_ = false;
    bool connected_ = false;
    bool closeNotifyReceived_ = false;
    std::array<char, 256> errorBuffer_{};
    // Declared last: dropping the handle closes its socket, which the recorder logs.
    std::unique_ptr<CURL, HandleDeleter> handle_;
};

}  // namespace soramado
