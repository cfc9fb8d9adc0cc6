#pragma once

#include "feed/TrafficLog.h"

#include <string>
#include <string_view>
#include <vector>

namespace soramado {

// Turns what the HTTP client reports about its connection into traffic log records:
// open and close records for connections that got as far as carrying a request, one
// "Sent" record per request head, one "Recv" record per answer head and per body block.
class TrafficRecorder {
public:
    explicit TrafficRecorder(TrafficLog& log) : log_(log) {}

    void socketOpened(long long socket);
    // The connection is ready for a request; a socket seen for the first time opens here.
    void connectionReady();
    void socketClosed(long long socket);

    // A request head may come in several pieces; it is written whole, as one record, once
    // its blank line has gone out, so that its cookies are found wherever it was cut.
    void sent(std::string_view bytes);
    // Header lines arrive one by one; a head is written when its blank line arrives.
    void receivedHeaderLine(std::string_view line);
    void receivedBody(std::string_view bytes);
    // Writes a head that was cut short.
    void flush();

private:
    struct Socket {
        long long handle;
        bool announced;
    };

    TrafficLog& log_;
    std::vector<Socket> sockets_;
    std::string sentHead_;
    std::string head_;
};

}  // namespace soramado
