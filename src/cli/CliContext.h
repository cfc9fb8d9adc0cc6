#pragma once

#include "feed/TrafficLog.h"
#include "startup/AppSettings.h"
#include "startup/Settings.h"

#include <QDateTime>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>

namespace soramado::cli {

// Where the settings file is and what "~/" stands for in it.
struct SettingsFileLocation {
    QString filePath;
    QString home;
};

// Everything a command reads and writes besides its arguments.
struct CliContext {
    AppSettings settings;
    std::ostream& out;
    std::ostream& err;
    bool outIsTerminal = false;
    // The terminal's width in columns, measured anew after each SIGWINCH; null or 0: unknown.
    std::function<int()> terminalColumns = nullptr;
    // Set from a signal handler to stop recordings; may be null.
    const std::atomic_bool* stop = nullptr;
    // Replaced by a log to standard error with --trace.
    TrafficLog* trafficLog = nullptr;
    // When set, the command line's settings options are read and `settings` replaced with what
    // this makes of them before any command runs; a failure ends the run with code 2.
    std::function<AppSettings(const std::map<SettingKey, QString>& options)> loadSettings = nullptr;
    // For tests only (SORAMADO_TEST_NOW, an ISO 8601 time): the time the library stamps and
    // the retry pauses are measured against, so that a simulated week needs no real one.
    // Invalid: the system clock.
    QDateTime fixedNow{};
    QDateTime now() const { return fixedNow.isValid() ? fixedNow : QDateTime::currentDateTimeUtc(); }
    // How long a run that records waits for another one to end before giving up.
    std::chrono::milliseconds lockWait{std::chrono::minutes{10}};
    // The settings file found without reading it, for a `config set` that mends a file that
    // does not load. Null: taken from `settings`.
    std::function<SettingsFileLocation()> locateSettingsFile = nullptr;
    // The watch timer's next run as systemd knows it (status); null or nothing: not known.
    std::function<std::optional<QDateTime>()> timerNextRun = nullptr;
    // Held while a run's recordings go on, so that the machine does not suspend (logind's
    // sleep inhibitor); null: nothing is held.
    std::function<std::shared_ptr<void>()> keepAwake = nullptr;
};

}  // namespace soramado::cli
