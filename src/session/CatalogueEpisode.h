#pragma once

#include "library/EpisodeEntry.h"

#include <QString>

#include <optional>

namespace soramado {

// One episode as the catalogue lists it: what the library keeps of it, and what only the feed
// says.
struct CatalogueEpisode {
    EpisodeInfo info;
    QString airDay;  // YYYY-MM-DD of the broadcast (airDayOf); empty when unknown
    std::optional<int> durationSeconds;
};

}  // namespace soramado
