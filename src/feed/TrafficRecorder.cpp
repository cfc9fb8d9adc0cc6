/*
 * Gathers the pieces the HTTP client reports into whole records. Outgoing bytes collect in
 * sentHead_ until a blank line ends them, and incoming header lines collect in head_ until the
 * empty line. flush writes whatever is pending, redacted, with the request head first. A received
 * header line, a body block and a closing socket each flush before writing, so records keep the
 * order of the traffic. Sockets are tracked so that only those announced by connectionReady get a
 * disconnect record.
 */
#include "feed/TrafficRecorder.h"

#include "feed/TrafficRecord.h"

#include <algorithm>

namespace soramado {

// A new socket is not announced yet: its connect record waits for connectionReady.
void TrafficRecorder::socketOpened(long long socket) { sockets_.push_back({socket, false}); }

// Each unannounced socket gets exactly one connect record, so calling this again adds nothing.
void TrafficRecorder::connectionReady() {
    for (auto& socket : sockets_) {
        if (socket.announced) continue;
        socket.announced = true;
        log_.record(traffic::connectedRecord());
    }
}

void TrafficRecorder::socketClosed(long long socket) {
    const auto it =
        std::find_if(sockets_.begin(), sockets_.end(), [socket](const Socket& s) { return s.handle == socket; });
    // A socket this recorder never saw open is ignored.
    if (it == sockets_.end()) return;
    // Pending heads are written before the disconnect record.
    flush();
    const bool announced = it->announced;
    sockets_.erase(it);
    if (announced) log_.record(traffic::disconnectedRecord());
}

void TrafficRecorder::sent(std::string_view bytes) {
    if (!log_.wantsRecords()) return;
    sentHead_ += bytes;
    // The test is on the whole buffer, so a blank line cut across two pieces still ends the head.
    if (sentHead_.ends_with("\r\n\r\n")) flush();
}

void TrafficRecorder::receivedHeaderLine(std::string_view line) {
    if (!log_.wantsRecords()) return;
    // A request head that never got its blank line is written before the answer's head.
    if (!sentHead_.empty()) flush();
    head_ += line;
    // A bare LF counts as the blank line, as well as CR LF.
    if (line == "\r\n" || line == "\n") flush();
}

void TrafficRecorder::receivedBody(std::string_view bytes) {
    if (!log_.wantsRecords()) return;
    // Body blocks are written without redactCookies: only heads are redacted.
    flush();
    log_.record(traffic::receivedRecord(QDateTime::currentDateTime(), bytes));
}

void TrafficRecorder::flush() {
    if (!sentHead_.empty()) {
        log_.record(traffic::sentRecord(QDateTime::currentDateTime(), traffic::redactCookies(sentHead_)));
        sentHead_.clear();
    }
    if (head_.empty()) return;
    log_.record(traffic::receivedRecord(QDateTime::currentDateTime(), traffic::redactCookies(head_)));
    head_.clear();
}

}  // namespace soramado
