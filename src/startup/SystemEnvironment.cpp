/*
 * Builds the window's SystemEnvironment from the given settings and decides how VLC's directory is
 * found. The bare overload first reads this process's environment and loads the settings it names.
 */
#include "startup/SystemEnvironment.h"

#include "playback/VlcInstallDir.h"

#include <utility>

namespace soramado {

SystemEnvironment systemEnvironment(const Environment& environment, AppSettings settings) {
    SystemEnvironment system(std::move(settings));
    const auto forcedVlc = environment.find("SORAMADO_VLC_DIR");
    if (forcedVlc != environment.end()) {
        // The captured value is returned as is, so a SORAMADO_VLC_DIR that is set but empty
        // reports VLC as absent.
        system.vlcInstallDir = [dir = forcedVlc->second] { return dir; };
    } else {
        system.vlcInstallDir = [] { return ReadVlcInstallDir(); };
    }
    return system;
}

SystemEnvironment systemEnvironment() {
    const Environment environment = processEnvironment();
    return systemEnvironment(environment, loadAppSettings(environment));
}

}  // namespace soramado
