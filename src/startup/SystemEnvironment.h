#pragma once

#include "feed/FeedClientSettings.h"
#include "startup/ProcessEnvironment.h"
#include "startup/Settings.h"

#include <QString>

#include <functional>
#include <string>

namespace soramado {

// What a front end takes from the machine it runs on. systemEnvironment() fills it from the
// real system; tests point it at temporary directories and loopback servers.
struct SystemEnvironment {
    // Where keys.txt and ffmpegdir.txt are read.
    QString workDir = QStringLiteral(".");
    // Where ffmpeg and ffplay are looked for first.
    QString defaultFfmpegDir = QStringLiteral("/usr/bin");
    // The settings file's ffmpeg-folder: looked in when neither /usr/bin nor ffmpegdir.txt
    // gives an ffmpeg. Empty when not set.
    QString configuredFfmpegDir;
    // Scheme and host of the radio web API.
    std::string apiBaseUrl;
    // Set when no address was given anywhere and apiBaseUrl is the one built in: a fetch that
    // cannot reach it then says where an address is set, the settings file at settingsFile.
    bool apiBaseUrlIsBuiltIn = false;
    QString settingsFile;
    // Extra trusted roots and time limits of the feed requests.
    FeedClientSettings feedSettings;
    // VLC's library directory, empty when VLC is absent.
    std::function<std::string()> vlcInstallDir;
};

// The system as `environment` and `settings` describe it: the current directory, /usr/bin,
// the API address, extra roots and ffmpeg folder of the settings, VLC's directory from
// SORAMADO_VLC_DIR when set (set and empty means "absent"), else as installed.
SystemEnvironment systemEnvironment(const Environment& environment, const Settings& settings);

// This process's: its environment and the settings file it names. Throws AppError
// "ESettingsError" when the settings cannot be used.
SystemEnvironment systemEnvironment();

}  // namespace soramado
