#pragma once

#include "loopback/CertificateFiles.h"
#include "loopback/Connection.h"
#include "loopback/Request.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace soramado::loopback {

struct ServerOptions {
    // With a certificate the server speaks TLS, otherwise plain HTTP.
    std::optional<CertificateFiles> tls;
    // 0 picks a free port.
    std::uint16_t port = 0;
    // A connection that sends nothing for this long is closed.
    std::chrono::milliseconds idleTimeout{10000};
    // Further connections wait in the listen queue.
    std::size_t maxConnections = 64;
};

// An HTTP/1.1 server on 127.0.0.1 that runs a handler per request, one thread per
// connection. It stops and joins its threads in the destructor.
class LoopbackServer {
public:
    using Handler = std::function<void(const Request&, Connection&)>;

    // Throws std::runtime_error when the socket or the TLS setup fails.
    explicit LoopbackServer(Handler handler, ServerOptions options = {});
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::uint16_t port() const noexcept { return port_; }
    // "https://127.0.0.1:PORT" or "http://127.0.0.1:PORT", without a trailing "/".
    std::string baseUrl() const;
    void setHandler(Handler handler);

    // Every request received so far, in arrival order.
    std::vector<Request> requests() const;
    std::size_t connectionCount() const noexcept { return connections_.load(); }

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void acceptLoop();
    void serve(UniqueFd socket);
    void reapWorkers(bool all);
    std::size_t liveWorkers();

    ServerOptions options_;
    std::shared_ptr<SSL_CTX> tls_;
    UniqueFd listener_;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> connections_{0};

    mutable std::mutex mutex_;
    std::shared_ptr<const Handler> handler_;
    std::vector<Request> requests_;
    std::vector<Worker> workers_;
    std::thread acceptor_;
};

}  // namespace soramado::loopback
