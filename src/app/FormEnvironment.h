#pragma once

#include "startup/SystemEnvironment.h"

#include <functional>
#include <utility>

namespace soramado {

class MessageSink;
class TrafficLog;

// What the window takes from the machine it runs on: the system's part, which every front
// end shares, and the window's own seams. The application fills it from the real system;
// tests point it at temporary directories, loopback servers and recorders.
struct FormEnvironment : SystemEnvironment {
    FormEnvironment() = default;
    explicit FormEnvironment(SystemEnvironment system) : SystemEnvironment(std::move(system)) {}

    MessageSink* messages = nullptr;
    TrafficLog* trafficLog = nullptr;
    // Asks the event loop to end once it has handled what is queued before.
    std::function<void()> requestQuit;
};

}  // namespace soramado
