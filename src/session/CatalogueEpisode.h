#pragma once

#include "catalogue/EpisodeList.h"
#include "catalogue/SeriesSearch.h"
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

// The episode a row of `series`' feed lists, as a run and the window both know it: its id is
// the aa_contents_id, else the stream URL.
CatalogueEpisode catalogueEpisode(const SeriesRow& series, EpisodeRow row);

}  // namespace soramado
