#pragma once

#include "catalogue/SeriesSearch.h"
#include "recorder/MissedEpisodes.h"
#include "recorder/RecordedFiles.h"
#include "recorder/RecorderError.h"
#include "recorder/Republished.h"
#include "session/CatalogueEpisode.h"

#include <QStringList>

#include <map>
#include <vector>

namespace soramado {

class CatalogueSession;
class Library;

// A followed series whose episode list could not be read, and why (CatalogueUnreadable).
struct SeriesFailure {
    SeriesRow series;
    RecorderError error;
};

// What one watch run will do.
struct WatchPlan {
    std::vector<SeriesRow> series;  // every series some subscription matches, once
    // The episodes due (EpisodeEntry::isDue) whose recording is not on disk, oldest air day
    // first: they leave the catalogue first.
    std::vector<CatalogueEpisode> wanted;
    std::vector<SeriesFailure> seriesFailures;
    // Episodes of a series read in this run that it no longer lists, never recorded: missed.
    std::vector<MissedEpisode> missed;
    // Each keyword, in order, and whether it matched a series.
    std::vector<std::pair<QString, bool>> keywordMatches;
    // Episodes listed under a new id that were recorded before under another: not wanted, and
    // kept in the library as skipped (a dry run only leaves them out).
    std::vector<RepublishedEpisode> republished;
};

// One new-arrivals fetch, one walk for all keywords, then one fetch per matched series. With
// `noteSeen` every episode wanted is noted in the library and episodes gone from their series
// are marked missed; without it (a dry run) the library is only read. A series whose feed
// fails is reported in seriesFailures and the others go on; a new-arrivals failure ends the
// run with RecorderError, a library that cannot be used with AppError. `whyGone`: the reason
// kept with each episode found missed (see markGoneUnrecorded).
WatchPlan planWatch(CatalogueSession& session, Library& library, const QStringList& keywords, bool noteSeen,
                    const std::map<QString, FoundRecording>& onDisk = {}, const QString& whyGone = {});

// Oldest air day first; episodes without a known day last, each group in feed order.
void sortOldestFirst(std::vector<CatalogueEpisode>& episodes);

}  // namespace soramado
