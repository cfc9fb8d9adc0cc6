#pragma once

#include "feed/FeedClientSettings.h"
#include "startup/ProcessEnvironment.h"
#include "startup/Settings.h"

#include <QString>

#include <map>
#include <optional>
#include <string>

namespace soramado {

// The settings in force, as every front end uses them: the settings file and the environment
// (Settings) made into the values the layers below take. One call loads it (loadAppSettings);
// the window and the command line add only seams of their own.
struct AppSettings {
    // Scheme and host of the radio web API.
    std::string apiBaseUrl;
    // Set when no address was given anywhere and apiBaseUrl is the one built in: a fetch that
    // cannot reach it then says where an address is set, the settings file at settingsFile.
    bool apiBaseUrlIsBuiltIn = false;
    QString settingsFile;
    // Extra trusted roots and time limits of the feed requests.
    FeedClientSettings feedSettings;
    // The settings' ffmpeg-folder; empty when not set.
    QString ffmpegFolder;
    QString ffmpegPath;         // ffmpeg in ffmpegFolder, else on PATH; empty when not found
    QString ffmpegProblem;      // why, when it was not found
    QString ffprobePath;        // the same for ffprobe; empty: a recording checks its file itself
    QString subscriptionsPath;  // $XDG_CONFIG_HOME/soramado/subscriptions.txt
    QString libraryPath;        // $XDG_DATA_HOME/soramado/library.sqlite3
    QString musicDir;           // where recordings go by default: the music folder + /soramado
    QString feedBaseUrl;        // the address a web server gives musicDir; empty: no podcast feeds
    int jobs = 2;               // recordings at a time in a watch run
    int staleAfterHours = 24;   // no good watch run for longer: the user is alerted
    // What a subscription without keeping of its own keeps; nothing: every recording.
    std::optional<int> keep;
    std::optional<int> keepDays;
    qint64 minFreeBytes = qint64{1} << 30;  // no recording takes the free space below it
    QString home;                           // what "~/" stands for in a setting's value
    // The desktop session's bus, told of recordings and missed episodes; empty: nobody is told.
    QString sessionBus;
    // The system bus, where logind is asked to delay sleep while recording; empty: not asked.
    QString systemBus;
    // Each value with where it came from, for `config`; without it (settings made by hand)
    // there is nothing to show.
    std::optional<Settings> resolved;
};

// The settings file `environment` names and the environment, with `options` from a command
// line over both; ffmpeg and ffprobe in the ffmpeg folder, else on PATH. Throws AppError
// "ESettingsError" (or "EFOpenError" for an unusable user-dirs.dirs).
AppSettings loadAppSettings(const Environment& environment, const std::map<SettingKey, QString>& options = {});

}  // namespace soramado
