#pragma once

#include "library/EpisodeEntry.h"
#include "session/CatalogueEpisode.h"

#include <QString>

#include <optional>
#include <vector>

namespace soramado {

// An episode the catalogue lists under a new id that was caught before under another.
struct RepublishedEpisode {
    CatalogueEpisode episode;
    QString originalId;
};

// The id under which `episode` was recorded before (recorded, or removed since), when one of
// `seriesEntries` (its series' rows) has the same title and the same broadcast start in its id,
// under another id. An episode without a broadcast start is never taken for another.
std::optional<QString> republishedOriginal(const CatalogueEpisode& episode,
                                           const std::vector<EpisodeEntry>& seriesEntries);

}  // namespace soramado
