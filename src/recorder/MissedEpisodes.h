#pragma once

#include "library/EpisodeEntry.h"

#include <QString>

#include <set>
#include <utility>
#include <vector>

namespace soramado {

class Library;

// An episode that left the catalogue before it could be recorded, with every try it failed.
struct MissedEpisode {
    EpisodeInfo info;
    std::vector<FailedTry> tries;  // oldest first; empty when it was never tried
};

// A series by its ids: site id, corner site id.
using SeriesKey = std::pair<QString, QString>;

// Rows of the series read in this run (`readSeries`) that are still waiting for a recording but
// that the series no longer lists (`listed`: every episode id read) left the catalogue
// unrecorded: each is marked missed in the library and returned. Throws AppError when the
// library cannot be read or written. `whyGone`, when not empty, is kept with each as a try
// that does not count (the run found that no run came while they were on offer).
std::vector<MissedEpisode> markGoneUnrecorded(Library& library, const std::set<SeriesKey>& readSeries,
                                              const std::set<QString>& listed, const QString& whyGone = {});

}  // namespace soramado
