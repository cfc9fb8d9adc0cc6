#include "startup/SystemEnvironment.h"

#include "catalogue/ApiEndpoints.h"
#include "playback/VlcInstallDir.h"

namespace soramado {

SystemEnvironment systemEnvironment() {
    SystemEnvironment environment;
    environment.apiBaseUrl = ApiBaseUrl();
    environment.feedSettings = FeedClientSettings::fromEnvironment();
    environment.vlcInstallDir = [] { return ReadVlcInstallDir(); };
    return environment;
}

}  // namespace soramado
