/*
 * Default limits, with the extra CA file taken from SORAMADO_CA_FILE whenever that variable is
 * set.
 */
#include "feed/FeedClientSettings.h"

#include <cstdlib>

namespace soramado {

FeedClientSettings FeedClientSettings::fromEnvironment() {
    FeedClientSettings settings;
    if (const char* file = std::getenv("SORAMADO_CA_FILE")) settings.extraCaFile = file;
    return settings;
}

}  // namespace soramado
