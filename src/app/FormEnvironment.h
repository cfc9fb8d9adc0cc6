#pragma once

#include "catalogue/KeywordMatcher.h"
#include "playback/RecordStream.h"
#include "playback/ToolArguments.h"
#include "startup/SystemEnvironment.h"

#include <chrono>
#include <functional>
#include <utility>

namespace soramado {

class MessageSink;
class RecordingNotifier;
class TrafficLog;

// What the window takes from the machine it runs on: the system's part, which every front
// end shares, and the window's own seams. The application fills it from the real system;
// tests point it at temporary directories, loopback servers and recorders.
struct FormEnvironment : SystemEnvironment {
    FormEnvironment() = default;
    explicit FormEnvironment(SystemEnvironment system) : SystemEnvironment(std::move(system)) {}

    MessageSink* messages = nullptr;
    TrafficLog* trafficLog = nullptr;
    // Bounds on the matching work of one search.
    MatchLimits searchLimits;
    // Asks the event loop to end once it has handled what is queued before.
    std::function<void()> requestQuit;
    // Tells the desktop that a recording has ended; none: nobody is told.
    RecordingNotifier* notifier = nullptr;
    // The bus of the user's systemd (the background runs' timer); empty: none.
    QString userBus;
    // How long a call to the desktop's services (systemd, the file manager) may take.
    std::chrono::milliseconds dbusTimeout{5000};
    // How long ffplay and ffmpeg wait on a stream that stopped answering.
    std::chrono::milliseconds streamIoTimeout = kStreamIoTimeout;
    // How far past an episode's slot + 10 % a recording of a stream that never ends goes on.
    std::chrono::milliseconds endlessMargin = kEndlessMargin;
};

}  // namespace soramado
