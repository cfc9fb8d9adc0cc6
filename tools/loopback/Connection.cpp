/*
 * Wraps one accepted socket, optionally under TLS, to read HTTP/1 requests and write replies.
 * Reads go through fill, which waits in short poll ticks so that the shared stopping flag and the
 * idle timeout are noticed, then appends to buffer_. readRequest parses a head and a
 * Content-Length body out of that buffer and leaves later bytes for the next call. open_ turns
 * false on the first failure, after which write and close do nothing. close, drop and abort end
 * the connection with a TLS close-notify, a plain shutdown, or a reset.
 */
#include "loopback/Connection.h"

#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <thread>

namespace soramado::loopback {

namespace {

// The poll and sleep step; it bounds how long a stop request can go unnoticed.
constexpr auto kTick = std::chrono::milliseconds(20);

}  // namespace

Connection::Connection(UniqueFd socket, SSL_CTX* tls, const std::atomic<bool>& stopping,
                       std::chrono::milliseconds idleTimeout)
    : socket_(std::move(socket)), stopping_(stopping), idleTimeout_(idleTimeout) {
    // Backstops for the blocking calls that poll cannot cover (the rest of a TLS record,
    // a client that stops reading), so that the server always stops in bounded time.
    const timeval backstop{2, 0};
    ::setsockopt(socket_.get(), SOL_SOCKET, SO_RCVTIMEO, &backstop, sizeof backstop);
    ::setsockopt(socket_.get(), SOL_SOCKET, SO_SNDTIMEO, &backstop, sizeof backstop);
    if (tls != nullptr) {
        ssl_ = SSL_new(tls);
        // A failed SSL_new or SSL_set_fd leaves the connection closed from the start, so handshake
        // then returns false.
        if (ssl_ == nullptr || SSL_set_fd(ssl_, socket_.get()) != 1) open_ = false;
    }
}

Connection::~Connection() {
    if (ssl_ != nullptr) SSL_free(ssl_);
}

bool Connection::handshake() {
    // A plain connection needs no handshake; the result is whether construction succeeded.
    if (ssl_ == nullptr) return open_;
    // Waiting first means SSL_accept starts only once the client has sent bytes; the 2-second
    // receive timeout bounds the rest.
    if (!open_ || !waitReadable() || SSL_accept(ssl_) != 1) {
        open_ = false;
        return false;
    }
    return true;
}

void Connection::describeTls(Request& request) const {
    if (ssl_ == nullptr) return;
    request.tlsVersion = SSL_get_version(ssl_);
    if (const char* name = SSL_get_servername(ssl_, TLSEXT_NAMETYPE_host_name)) request.serverName = name;
    const unsigned char* alpn = nullptr;
    unsigned int alpnLength = 0;
    SSL_get0_alpn_selected(ssl_, &alpn, &alpnLength);
    if (alpn != nullptr) request.alpn.assign(reinterpret_cast<const char*>(alpn), alpnLength);
}

bool Connection::write(std::string_view bytes) {
    while (open_ && !bytes.empty()) {
        // At most 1 MiB per call, which keeps the count within SSL_write's int; partial writes
        // continue through remove_prefix.
        const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20));
        long written = 0;
        if (ssl_ != nullptr) written = SSL_write(ssl_, bytes.data(), chunk);
        else written = ::send(socket_.get(), bytes.data(), static_cast<std::size_t>(chunk), MSG_NOSIGNAL);
        if (written <= 0) {
            open_ = false;
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return open_;
}

bool Connection::pause(std::chrono::milliseconds duration) {
    const auto until = std::chrono::steady_clock::now() + duration;
    // Sleeps in steps of 20 ms or the remaining time, whichever is shorter: 50 ms goes as 20, 20,
    // 10.
    while (!stopping_ && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(kTick, until - std::chrono::steady_clock::now()));
    return !stopping_;
}

bool Connection::trickle(std::string_view bytes, std::chrono::milliseconds interval) {
    // One byte per write, followed by a pause even after the last byte: 10 bytes at 100 ms take
    // about 1 s.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!write(bytes.substr(i, 1)) || !pause(interval)) return false;
    return true;
}

void Connection::close() {
    if (!open_) return;
    if (ssl_ != nullptr) SSL_shutdown(ssl_);
    ::shutdown(socket_.get(), SHUT_RDWR);
    open_ = false;
}

void Connection::drop() {
    // Unlike close, sends no TLS close-notify.
    if (!open_) return;
    ::shutdown(socket_.get(), SHUT_RDWR);
    open_ = false;
}

void Connection::abort() {
    if (!open_) return;
    // Linger enabled with a zero timeout makes closing the socket send a reset and discard unsent
    // data.
    const linger reset{1, 0};
    ::setsockopt(socket_.get(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    socket_.reset();
    open_ = false;
}

bool Connection::waitReadable() {
    const auto until = std::chrono::steady_clock::now() + idleTimeout_;
    // Stops at the idle timeout or on a stop request; EINTR is retried and any other poll error
    // ends the wait.
    while (!stopping_ && std::chrono::steady_clock::now() < until) {
        pollfd pfd{socket_.get(), POLLIN, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(kTick.count()));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
    return false;
}

bool Connection::fill() {
    char chunk[16 * 1024];
    long got = 0;
    if (ssl_ != nullptr) {
        // Bytes OpenSSL has already decrypted do not show on the socket, so poll is skipped while
        // some are pending.
        if (SSL_pending(ssl_) == 0 && !waitReadable()) return false;
        got = SSL_read(ssl_, chunk, sizeof chunk);
    } else {
        if (!waitReadable()) return false;
        got = ::recv(socket_.get(), chunk, sizeof chunk, 0);
    }
    // 0 is end of stream; a negative value is an error or the receive timeout.
    if (got <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(got));
    return true;
}

std::optional<Request> Connection::readRequest() {
    if (!open_) return std::nullopt;
    std::size_t headEnd;
    while ((headEnd = buffer_.find("\r\n\r\n")) == std::string::npos) {
        // The limit is checked before each fill, so the buffer can exceed kMaxHeadBytes by at most
        // one 16 KiB chunk before giving up.
        if (buffer_.size() > kMaxHeadBytes || !fill()) return std::nullopt;
    }
    headEnd += 4;
    // A head whose terminator lies beyond the limit is refused even though it was found.
    if (headEnd > kMaxHeadBytes) return std::nullopt;
    auto request = parseRequestHead(std::string_view(buffer_).substr(0, headEnd));
    buffer_.erase(0, headEnd);
    // Chunked or otherwise encoded bodies are not read: any Transfer-Encoding refuses the request.
    if (!request || request->header("Transfer-Encoding")) return std::nullopt;

    std::size_t bodySize = 0;
    if (const auto length = request->header("Content-Length")) {
        // The whole value must parse: "", "12abc", a value that overflows std::size_t, or one
        // above kMaxBodyBytes all refuse the request.
        const auto [end, error] = std::from_chars(length->data(), length->data() + length->size(), bodySize);
        if (error != std::errc() || end != length->data() + length->size() || bodySize > kMaxBodyBytes)
            return std::nullopt;
    }
    while (buffer_.size() < bodySize)
        if (!fill()) return std::nullopt;
    // Bytes after the body stay in buffer_ for the next readRequest.
    request->body = buffer_.substr(0, bodySize);
    buffer_.erase(0, bodySize);
    return request;
}

}  // namespace soramado::loopback
