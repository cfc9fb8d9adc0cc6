#pragma once

#include <signal.h>

#include <atomic>

namespace soramado::demo {

// SIGINT and SIGTERM, blocked in the constructing thread (and so in every thread it starts
// afterwards) and taken synchronously: a handler-free way to stop cleanly.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // True once a stop signal has arrived; never blocks. Safe from any thread.
    bool pending();
    // Blocks until a stop signal arrives; returns its number.
    int wait();

private:
    sigset_t set_;
    sigset_t previous_;
    std::atomic<bool> stopped_{false};
};

}  // namespace soramado::demo
