#include "cli/WatchPlan.h"

#include "cli/ExitCode.h"
#include "common/AppError.h"
#include "library/Library.h"

#include <algorithm>
#include <set>
#include <utility>

namespace soramado::cli {

namespace {

using SeriesKey = std::pair<QString, QString>;

// Rows of the series read in this run that are still waiting for a recording but no longer
// listed: they left the catalogue unrecorded.
std::vector<EpisodeEntry> goneUnrecorded(Library& library, const std::set<SeriesKey>& readSeries,
                                         const std::set<QString>& listed) {
    std::vector<EpisodeEntry> gone;
    for (EpisodeEntry& entry : library.entries(Library::Filter::All)) {
        if (entry.state != EpisodeState::Pending && entry.state != EpisodeState::Failed) continue;
        if (!readSeries.count({entry.info.siteId, entry.info.cornerSiteId}) || listed.count(entry.info.id)) continue;
        gone.push_back(std::move(entry));
    }
    return gone;
}

}  // namespace

void sortOldestFirst(std::vector<CatalogueEpisode>& episodes) {
    std::stable_sort(episodes.begin(), episodes.end(), [](const CatalogueEpisode& a, const CatalogueEpisode& b) {
        if (a.airDay.isEmpty() != b.airDay.isEmpty()) return b.airDay.isEmpty();
        return a.airDay < b.airDay;
    });
}

WatchPlan planWatch(CatalogueSession& session, Library& library, const QStringList& keywords, bool noteSeen,
                    const std::map<QString, FoundRecording>& onDisk) {
    WatchPlan plan;
    SeriesSearchResult found = searchSeriesMatchingAny(session.newArrivals(), keywords);
    if (found.error) failWalk(*found.error, QString(), session.newArrivalsUrl());
    std::vector<SeriesRow>& rows = found.rows;
    // The feed may list a series under several corners; it is fetched once.
    std::set<SeriesKey> seenSeries;
    for (SeriesRow& row : rows)
        if (seenSeries.insert({row.siteId, row.cornerSiteId}).second) plan.series.push_back(std::move(row));

    std::set<QString> seenEpisodes;
    std::set<SeriesKey> readSeries;
    for (const SeriesRow& series : plan.series) {
        std::vector<CatalogueEpisode> episodes;
        try {
            episodes = episodesOf(session, series);
        } catch (const CliFailure& failure) {
            plan.seriesErrors << QStringLiteral("%1: %2").arg(series.title, failure.message());
            continue;
        }
        readSeries.insert({series.siteId, series.cornerSiteId});
        // Only episodes still wanted are written, a series' at once: a run with nothing new
        // only reads. An episode two series list is wanted once.
        std::vector<EpisodeInfo> toNote;
        for (CatalogueEpisode& episode : episodes) {
            if (!seenEpisodes.insert(episode.info.id).second) continue;
            if (onDisk.count(episode.info.id) || !library.wantsRecording(episode.info.id)) continue;
            if (noteSeen) toNote.push_back(episode.info);
            plan.wanted.push_back(std::move(episode));
        }
        if (!toNote.empty()) library.noteSeen(toNote);
    }
    sortOldestFirst(plan.wanted);
    if (noteSeen) {
        plan.missed = goneUnrecorded(library, readSeries, seenEpisodes);
        for (const EpisodeEntry& entry : plan.missed) library.markMissed(entry.info.id);
    }
    return plan;
}

}  // namespace soramado::cli
