#include "startup/SystemEnvironment.h"

#include "catalogue/ApiEndpoints.h"
#include "playback/VlcInstallDir.h"

#include <QFile>

namespace soramado {

SystemEnvironment systemEnvironment(const Environment& environment, const Settings& settings) {
    SystemEnvironment system;
    system.apiBaseUrl = settings.apiBaseUrl();
    system.apiBaseUrlIsBuiltIn = settings.at(SettingKey::ApiBaseUrl).source == SettingSource::Default;
    system.settingsFile = settings.filePath;
    system.feedSettings.extraCaFile = QFile::encodeName(settings.caFile()).toStdString();
    system.configuredFfmpegDir = settings.ffmpegFolder();
    const auto forcedVlc = environment.find("SORAMADO_VLC_DIR");
    if (forcedVlc != environment.end()) {
        system.vlcInstallDir = [dir = forcedVlc->second] { return dir; };
    } else {
        system.vlcInstallDir = [] { return ReadVlcInstallDir(); };
    }
    return system;
}

SystemEnvironment systemEnvironment() {
    const Environment environment = processEnvironment();
    SettingsSources sources;
    sources.environment = environment;
    sources.filePath = settingsFilePath(environment);
    sources.builtInApiBaseUrl = builtInApiBaseUrl();
    return systemEnvironment(environment, loadSettings(sources));
}

}  // namespace soramado
