#pragma once

#include "startup/AppSettings.h"
#include "startup/ProcessEnvironment.h"

#include <QString>

#include <functional>
#include <string>

namespace soramado {

// What the window takes from the machine it runs on: the settings every front end shares, and
// the window's own places. systemEnvironment() fills it from the real system; tests point it at
// temporary directories and loopback servers.
struct SystemEnvironment : AppSettings {
    SystemEnvironment() = default;
    explicit SystemEnvironment(AppSettings settings) : AppSettings(std::move(settings)) {}

    // Where keys.txt and ffmpegdir.txt are read.
    QString workDir = QStringLiteral(".");
    // Where ffmpeg and ffplay are looked for first; then ffmpegdir.txt, then ffmpegFolder.
    QString defaultFfmpegDir = QStringLiteral("/usr/bin");
    // VLC's library directory, empty when VLC is absent.
    std::function<std::string()> vlcInstallDir;
};

// The system as `environment` and `settings` describe it: the current directory, /usr/bin,
// VLC's directory from SORAMADO_VLC_DIR when set (set and empty means "absent"), else as
// installed.
SystemEnvironment systemEnvironment(const Environment& environment, AppSettings settings);

// This process's: its environment and the settings file it names (loadAppSettings). Throws
// AppError "ESettingsError" when the settings cannot be used.
SystemEnvironment systemEnvironment();

}  // namespace soramado
