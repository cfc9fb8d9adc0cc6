/*
 * Runs an HTTP/1.1 test server on 127.0.0.1. The constructor binds the listener and starts an
 * accept thread, which starts one worker thread per connection; each worker reads requests, logs
 * them and calls the current handler. One mutex guards the handler pointer, the request log and
 * the worker list, and stopping_, shared with every Connection, ends the loops.
 */
#include "loopback/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <algorithm>
#include <stdexcept>

namespace soramado::loopback {

namespace {

// Agrees on HTTP/1.1 when the client offers it; a client offering only h2 gets no ALPN
// answer and must speak HTTP/1.1 anyway.
int selectHttp11(SSL*, const unsigned char** out, unsigned char* outLength, const unsigned char* offered,
                 unsigned int offeredLength, void*) {
    static const unsigned char http11[] = {'h', 't', 't', 'p', '/', '1', '.', '1'};
    // ALPN entries are a length byte followed by that many bytes: with "h2" then "http/1.1"
    // offered, i steps from 0 to 3 and matches there, and *out points into the client's own list.
    for (unsigned int i = 0; i < offeredLength;) {
        const unsigned int length = offered[i];
        // An entry whose length runs past the end stops the scan, so a malformed list counts as no
        // match.
        if (i + 1 + length > offeredLength) break;
        if (length == sizeof http11 && std::equal(http11, http11 + length, offered + i + 1)) {
            *out = offered + i + 1;
            *outLength = static_cast<unsigned char>(length);
            return SSL_TLSEXT_ERR_OK;
        }
        i += 1 + length;
    }
    // NOACK lets the handshake go on without an agreed protocol instead of failing it.
    return SSL_TLSEXT_ERR_NOACK;
}

std::shared_ptr<SSL_CTX> makeServerContext(const CertificateFiles& files) {
    std::shared_ptr<SSL_CTX> context(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
    if (!context) throw std::runtime_error("loopback: cannot make a TLS context");
    SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
    SSL_CTX_set_alpn_select_cb(context.get(), selectHttp11, nullptr);
    if (SSL_CTX_use_certificate_chain_file(context.get(), files.certificate.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context.get(), files.privateKey.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(context.get()) != 1)
        throw std::runtime_error("loopback: cannot load " + files.certificate.string());
    return context;
}

}  // namespace

LoopbackServer::LoopbackServer(Handler handler, ServerOptions options)
    : options_(std::move(options)), handler_(std::make_shared<const Handler>(std::move(handler))) {
    if (options_.tls) tls_ = makeServerContext(*options_.tls);

    listener_ = UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listener_) throw std::runtime_error("loopback: socket failed");
    const int reuse = 1;
    ::setsockopt(listener_.get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(options_.port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_.get(), 64) != 0)
        throw std::runtime_error("loopback: cannot listen on 127.0.0.1:" + std::to_string(options_.port));
    // With port 0 the kernel picks the port; getsockname reads back which one, so port() and
    // baseUrl() give the real port.
    socklen_t length = sizeof address;
    ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);

    acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
    // Setting stopping_ first ends the accept loop and the worker loops; reapWorkers(true) then
    // joins every worker, finished or not.
    stopping_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    reapWorkers(true);
}

std::string LoopbackServer::baseUrl() const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

void LoopbackServer::setHandler(Handler handler) {
    // A worker that has already copied the old pointer keeps that handler alive until its call
    // returns.
    auto next = std::make_shared<const Handler>(std::move(handler));
    std::lock_guard lock(mutex_);
    handler_ = std::move(next);
}

std::vector<Request> LoopbackServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void LoopbackServer::acceptLoop() {
    while (!stopping_) {
        reapWorkers(false);
        // At the limit nothing is accepted, and new clients wait in the listen queue until a
        // worker ends.
        if (liveWorkers() >= options_.maxConnections) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        pollfd pfd{listener_.get(), POLLIN, 0};
        if (::poll(&pfd, 1, 50) <= 0) continue;
        UniqueFd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!client) continue;
        ++connections_;
        // done is shared with the thread, so reapWorkers can tell that a worker has finished
        // without blocking on join.
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::thread thread([this, done, socket = std::move(client)]() mutable {
            serve(std::move(socket));
            *done = true;
        });
        std::lock_guard lock(mutex_);
        workers_.push_back({std::move(thread), std::move(done)});
    }
}

void LoopbackServer::serve(UniqueFd socket) {
    // A client that goes away mid-write must not kill the process through SIGPIPE.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    Connection connection(std::move(socket), tls_.get(), stopping_, options_.idleTimeout);
    if (!connection.handshake()) return;
    while (!stopping_ && connection.isOpen()) {
        auto request = connection.readRequest();
        if (!request) break;
        connection.describeTls(*request);
        std::shared_ptr<const Handler> handler;
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(*request);
            // The request is logged before the handler runs, so requests() already shows it while
            // the handler is busy. The pointer is copied under the lock and called outside it, so
            // setHandler and requests() never wait for a slow handler.
            handler = handler_;
        }
        (*handler)(*request, connection);
        if (request->wantsClose()) connection.close();
    }
    connection.close();
}

void LoopbackServer::reapWorkers(bool all) {
    std::vector<Worker> finished;
    {
        std::lock_guard lock(mutex_);
        for (auto it = workers_.begin(); it != workers_.end();) {
            if (all || *it->done) {
                // Workers are moved out under the lock and joined only after it is released,
                // because a worker in serve may itself be waiting for the mutex.
                finished.push_back(std::move(*it));
                it = workers_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& worker : finished) worker.thread.join();
}

std::size_t LoopbackServer::liveWorkers() {
    std::lock_guard lock(mutex_);
    return workers_.size();
}

}  // namespace soramado::loopback
