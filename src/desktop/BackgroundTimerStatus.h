#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace soramado {

// The background runs' timer as the user's systemd knows it.
struct BackgroundTimerStatus {
    enum class Reach {
        Asking,        // no answer yet
        NoSystemd,     // no user bus, or no systemd on it
        NotInstalled,  // systemd knows no such timer unit
        Failed,        // systemd did not answer as asked (no answer in time, an error)
        Known,
    };
    Reach reach = Reach::Asking;
    // What the bus or systemd said when it did not answer as asked.
    QString detail;

    bool enabled = false;  // its unit file is enabled: it starts with the user's systemd
    bool active = false;   // the timer is running
    std::optional<QDateTime> nextRun;
    std::optional<QDateTime> lastRun;  // when the timer last started a run

    // The run it starts (the service), now and the last time one ended.
    bool running = false;
    bool lastEnded = false;  // false when no run has ended since the user's systemd started
    QString lastResult;      // systemd's word: "success", "exit-code", "signal", "timeout"...
    int lastExitStatus = 0;  // the exit code, or the signal's number for "signal"

    bool operator==(const BackgroundTimerStatus&) const = default;
};

}  // namespace soramado
