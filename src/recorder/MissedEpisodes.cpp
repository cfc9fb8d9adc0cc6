/*
 * Finds the waiting or failed episodes of the series read this run that the catalogue no longer
 * lists, and marks each one missed in the library.
 */
#include "recorder/MissedEpisodes.h"

#include "library/Library.h"

namespace soramado {

std::vector<MissedEpisode> markGoneUnrecorded(Library& library, const std::set<SeriesKey>& readSeries,
                                              const std::set<QString>& listed, const QString& whyGone) {
    std::vector<MissedEpisode> gone;
    for (EpisodeEntry& entry : library.entries(Library::Filter::All)) {
        if (entry.state != EpisodeState::Pending && entry.state != EpisodeState::Failed) continue;
        // Only a series read this run can show that an episode is gone; an episode of an unread
        // series is left waiting.
        if (!readSeries.count({entry.info.siteId, entry.info.cornerSiteId}) || listed.count(entry.info.id)) continue;
        gone.push_back({std::move(entry.info), {}});
    }
    for (MissedEpisode& missed : gone) {
        library.markMissed(missed.info.id);
        if (!whyGone.isEmpty()) library.markNotCounted(missed.info.id, whyGone);
        // The tries are read only after the episode is marked missed and, when whyGone is set,
        // after it is noted as a try that does not count.
        missed.tries = library.failedTries(missed.info.id);
    }
    return gone;
}

}  // namespace soramado
