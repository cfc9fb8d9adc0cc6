/*
 * Opens a new TCP connection to the loopback address and sends the request in a single call. It
 * then collects the reply until the peer closes, a read fails, or the time limit passes. A failed
 * socket, connection or send gives an empty string, the same as a server that answers nothing.
 */
#include "RawClient.h"

#include "common/UniqueFd.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace soramado::test {

std::string rawExchange(std::uint16_t port, std::string_view request, std::chrono::milliseconds limit) {
    UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (!socket || ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return {};
    if (::send(socket.get(), request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
        return {};
    std::string answer;
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        pollfd pfd{socket.get(), POLLIN, 0};
        // The 20 ms poll lets the loop check the deadline again while the server is quiet.
        if (::poll(&pfd, 1, 20) <= 0) continue;
        char chunk[4096];
        const auto got = ::recv(socket.get(), chunk, sizeof chunk, 0);
        // recv returns 0 when the peer has closed and a negative value on error; either ends the
        // loop.
        if (got <= 0) break;
        answer.append(chunk, static_cast<std::size_t>(got));
    }
    return answer;
}

}  // namespace soramado::test
