#pragma once

#include "common/UniqueFd.h"
#include "loopback/Request.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

using SSL = struct ssl_st;
using SSL_CTX = struct ssl_ctx_st;

namespace soramado::loopback {

// One accepted client connection, plain or TLS, as a handler sees it. Handlers script the
// answer byte by byte: interim answers, pauses, an abrupt end. After the handler returns the
// connection waits for the next request unless it was closed or the request asked for close.
class Connection {
public:
    // Limits that keep a misbehaving client from holding a server thread for ever.
    static constexpr std::size_t kMaxHeadBytes = 64 * 1024;
    static constexpr std::size_t kMaxBodyBytes = 1024 * 1024;

    Connection(UniqueFd socket, SSL_CTX* tls, const std::atomic<bool>& stopping, std::chrono::milliseconds idleTimeout);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Writes all bytes; false when the connection is gone.
    bool write(std::string_view bytes);
    // Sleeps between writes; returns early, with false, when the server stops.
    bool pause(std::chrono::milliseconds duration);
    // Writes the bytes one at a time with `interval` after each, as a server that trickles its
    // answer does; false when the connection or the server ended first.
    bool trickle(std::string_view bytes, std::chrono::milliseconds interval);
    // Ends the connection now, mid-answer if need be (with close_notify on TLS).
    void close();
    // Ends the connection without TLS close_notify, as many servers do.
    void drop();
    // Ends the connection with a reset, as a crashed peer would.
    void abort();
    bool isOpen() const noexcept { return open_; }

    // Server side: the TLS handshake, when the connection has TLS.
    bool handshake();
    // Server side: fills the TLS fields of a request.
    void describeTls(Request& request) const;
    // Server side: the next request, or nullopt on end of stream, time-out, stop or bad input.
    std::optional<Request> readRequest();
    int socket() const noexcept { return socket_.get(); }

private:
    // Waits until bytes can be read; false on time-out or stop.
    bool waitReadable();
    // Reads what is at hand into `buffer_`; false on end of stream or failure.
    bool fill();

    UniqueFd socket_;
    SSL* ssl_ = nullptr;
    const std::atomic<bool>& stopping_;
    std::chrono::milliseconds idleTimeout_;
    std::string buffer_;
    bool open_ = true;
};

}  // namespace soramado::loopback
