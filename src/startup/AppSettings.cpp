/*
 * Resolves the settings from the environment, the settings file, the given options and the
 * built-in API address through loadSettings. It then copies the resolved values into AppSettings
 * alongside derived ones. The derived values are the executable paths found in the ffmpeg folder
 * or on PATH, the XDG-based file paths and the bus addresses.
 */
#include "startup/AppSettings.h"

#include "catalogue/ApiEndpoints.h"
#include "library/Library.h"
#include "library/Subscriptions.h"
#include "startup/SessionBus.h"
#include "startup/Startup.h"
#include "startup/XdgPaths.h"

#include <QFile>

namespace soramado {

AppSettings loadAppSettings(const Environment& environment, const std::map<SettingKey, QString>& options) {
    SettingsSources sources;
    sources.environment = environment;
    sources.filePath = settingsFilePath(environment);
    sources.options = options;
    sources.builtInApiBaseUrl = builtInApiBaseUrl();
    Settings resolved = loadSettings(sources);

    AppSettings settings;
    settings.apiBaseUrl = resolved.apiBaseUrl();
    // This is true only when the value came from the default source, not when a configured value
    // merely equals the built-in one.
    settings.apiBaseUrlIsBuiltIn = resolved.at(SettingKey::ApiBaseUrl).source == SettingSource::Default;
    settings.settingsFile = resolved.filePath;
    // QFile::encodeName converts the path to the local 8-bit file-name encoding before it becomes
    // a std::string.
    settings.feedSettings.extraCaFile = QFile::encodeName(resolved.caFile()).toStdString();
    const QString path = environmentValue(environment, "PATH");
    const QString folder = resolved.ffmpegFolder();
    settings.ffmpegFolder = folder;
    // ffmpeg and ffprobe are searched with the same folder and PATH. Only a missing ffmpeg sets a
    // problem text; a missing ffprobe just leaves its path empty.
    settings.ffmpegPath = findExecutable(QStringLiteral("ffmpeg"), folder, path);
    settings.ffprobePath = findExecutable(QStringLiteral("ffprobe"), folder, path);
    // The message names the configured folder when one is set, and otherwise points only at PATH.
    if (settings.ffmpegPath.isEmpty()) {
        settings.ffmpegProblem =
            folder.isEmpty() ? QStringLiteral(
                                   "ffmpeg is not on PATH: install it (apt install ffmpeg) or name its folder with "
                                   "soramado-cli config set ffmpeg-folder DIR")
                             : QStringLiteral(
                                   "ffmpeg is neither in %1 (ffmpeg-folder) nor on PATH: install it (apt install "
                                   "ffmpeg) or correct ffmpeg-folder")
                                   .arg(folder);
    }
    settings.subscriptionsPath = Subscriptions::defaultPath(xdg::configHome(environment));
    settings.libraryPath = Library::defaultPath(xdg::dataHome(environment));
    settings.musicDir = resolved.musicFolder();
    settings.feedBaseUrl = resolved.feedBaseUrl();
    settings.jobs = resolved.jobs();
    settings.staleAfterHours = resolved.staleAfterHours();
    settings.keep = resolved.keep();
    settings.keepDays = resolved.keepDays();
    settings.minFreeBytes = resolved.minFreeBytes();
    settings.home = xdg::homeDir(environment);
    settings.sessionBus = sessionBusAddress(environmentValue(environment, "DBUS_SESSION_BUS_ADDRESS"),
                                            environmentValue(environment, "XDG_RUNTIME_DIR"));
    settings.systemBus = systemBusAddress(environmentValue(environment, "DBUS_SYSTEM_BUS_ADDRESS"));
    // Moved in last because every line above reads from resolved.
    settings.resolved = std::move(resolved);
    return settings;
}

}  // namespace soramado
