#pragma once

#include "feed/FeedClientSettings.h"
#include "feed/TrafficLog.h"

#include <QDateTime>
#include <QString>

#include <atomic>
#include <chrono>
#include <ostream>
#include <string>

namespace soramado::cli {

// The settings the window uses too, and where the command line keeps its own files.
struct CliSettings {
    std::string apiBaseUrl;
    FeedClientSettings feedSettings;
    QString ffmpegPath;         // empty when ffmpeg was not found
    QString ffmpegProblem;      // why, when ffmpegdir.txt could not be read
    QString ffprobePath;        // beside ffmpeg; empty: the recording core checks the file itself
    QString subscriptionsPath;  // $XDG_CONFIG_HOME/soramado/subscriptions.txt
    QString libraryPath;        // $XDG_DATA_HOME/soramado/library.sqlite3
    QString musicDir;           // default target of record and watch: the music folder + /soramado
    // How long a watch run waits for another one to end before giving up.
    std::chrono::milliseconds lockWait{std::chrono::minutes{10}};
    // For tests only (SORAMADO_TEST_NOW, an ISO 8601 time): the time the library stamps and
    // the retry pauses are measured against, so that a simulated week needs no real one.
    // Invalid: the system clock.
    QDateTime fixedNow;

    // SORAMADO_API_BASE_URL, SORAMADO_CA_FILE, the window's ffmpeg discovery, the XDG folders.
    static CliSettings fromEnvironment();
};

// Everything a command reads and writes besides its arguments.
struct CliContext {
    CliSettings settings;
    std::ostream& out;
    std::ostream& err;
    bool outIsTerminal = false;
    // Set from a signal handler to stop recordings; may be null.
    const std::atomic_bool* stop = nullptr;
    // Replaced by a log to standard error with --trace.
    TrafficLog* trafficLog = nullptr;
};

}  // namespace soramado::cli
