#pragma once

#include "feed/FeedClientSettings.h"
#include "feed/TrafficLog.h"
#include "startup/ProcessEnvironment.h"
#include "startup/Settings.h"

#include <QDateTime>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>

namespace soramado::cli {

// The settings the window uses too, and where the command line keeps its own files.
struct CliSettings {
    std::string apiBaseUrl;
    FeedClientSettings feedSettings;
    QString ffmpegPath;         // empty when ffmpeg was not found
    QString ffmpegProblem;      // why, when it was not found
    QString ffprobePath;        // empty: the recording core checks the file itself
    QString subscriptionsPath;  // $XDG_CONFIG_HOME/soramado/subscriptions.txt
    QString libraryPath;        // $XDG_DATA_HOME/soramado/library.sqlite3
    QString musicDir;           // default target of record and watch: the music folder + /soramado
    QString feedBaseUrl;        // the address a web server gives musicDir; empty: no podcast feeds
    int jobs = 2;               // default of watch --jobs
    // How long a watch run waits for another one to end before giving up.
    std::chrono::milliseconds lockWait{std::chrono::minutes{10}};
    // Each value with where it came from, for `config`; without it (settings made by hand)
    // `config` has nothing to show.
    std::optional<Settings> resolved;
    QString home;  // what "~/" stands for in `config set`
    // The desktop session's bus, told of missed episodes; empty: nobody is told.
    QString sessionBus;
    // For tests only (SORAMADO_TEST_NOW, an ISO 8601 time): the time the library stamps and
    // the retry pauses are measured against, so that a simulated week needs no real one.
    // Invalid: the system clock.
    QDateTime fixedNow;

    // The settings file and environment as loadSettings reads them, with `options` from the
    // command line; ffmpeg and ffprobe in the ffmpeg folder, else on PATH. Throws AppError
    // "ESettingsError" (or "EFOpenError" for an unusable user-dirs.dirs).
    static CliSettings load(const Environment& environment, const std::map<SettingKey, QString>& options);
};

// Where the settings file is and what "~/" stands for in it.
struct SettingsFileLocation {
    QString filePath;
    QString home;
};

// Everything a command reads and writes besides its arguments.
struct CliContext {
    CliSettings settings;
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
    std::function<CliSettings(const std::map<SettingKey, QString>& options)> loadSettings = nullptr;
    // The settings file found without reading it, for a `config set` that mends a file that
    // does not load. Null: taken from `settings`.
    std::function<SettingsFileLocation()> locateSettingsFile = nullptr;
};

}  // namespace soramado::cli
