#pragma once

#include "feed/FeedClientSettings.h"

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
    // Scheme and host of the radio web API.
    std::string apiBaseUrl;
    // Extra trusted roots and time limits of the feed requests.
    FeedClientSettings feedSettings;
    // VLC's library directory, empty when VLC is absent.
    std::function<std::string()> vlcInstallDir;
};

// The real system's: the current directory, /usr/bin, the API address and feed settings
// from the environment (or built in), VLC's directory as installed.
SystemEnvironment systemEnvironment();

}  // namespace soramado
