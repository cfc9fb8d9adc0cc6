#pragma once

#include "catalogue/SeriesSearch.h"
#include "cli/CatalogueQueries.h"
#include "cli/RecordedFiles.h"
#include "library/EpisodeEntry.h"

#include <QStringList>

#include <map>
#include <vector>

namespace soramado {
class Library;
}

namespace soramado::cli {

// What one watch run will do.
struct WatchPlan {
    std::vector<SeriesRow> series;  // every series some subscription matches, once
    // The episodes due (EpisodeEntry::isDue) whose recording is not on disk, oldest air day
    // first: they leave the catalogue first.
    std::vector<CatalogueEpisode> wanted;
    QStringList seriesErrors;  // series whose feed could not be read, with why
    // Episodes of a series read in this run that it no longer lists, never recorded: missed.
    std::vector<EpisodeEntry> missed;
};

// One new-arrivals fetch, one walk for all keywords, then one fetch per matched series. With
// `noteSeen` every episode wanted is noted in the library and episodes gone from their series
// are marked missed; without it (a dry run) the library is only read. A series whose feed
// fails is reported in seriesErrors and the others go on; a new-arrivals failure ends the run
// with CliFailure.
WatchPlan planWatch(CatalogueSession& session, Library& library, const QStringList& keywords, bool noteSeen,
                    const std::map<QString, FoundRecording>& onDisk = {});

// Oldest air day first; episodes without a known day last, each group in feed order.
void sortOldestFirst(std::vector<CatalogueEpisode>& episodes);

}  // namespace soramado::cli
