#include "cli/WatchPlan.h"

#include "cli/CatalogueSession.h"
#include "cli/ExitCode.h"
#include "common/AppError.h"
#include "library/Library.h"

#include <set>
#include <utility>

namespace soramado::cli {

WatchPlan planWatch(CatalogueSession& session, Library& library, const QStringList& keywords, bool noteSeen) {
    WatchPlan plan;
    SeriesSearchResult found = searchSeriesMatchingAny(session.newArrivals(), keywords);
    if (found.error) failWalk(*found.error, QString(), session.newArrivalsUrl());
    std::vector<SeriesRow>& rows = found.rows;
    // The feed may list a series under several corners; it is fetched once.
    std::set<std::pair<QString, QString>> seenSeries;
    for (SeriesRow& row : rows)
        if (seenSeries.insert({row.siteId, row.cornerSiteId}).second) plan.series.push_back(std::move(row));

    std::set<QString> seenEpisodes;
    for (const SeriesRow& series : plan.series) {
        std::vector<CatalogueEpisode> episodes;
        try {
            episodes = episodesOf(session, series);
        } catch (const CliFailure& failure) {
            plan.seriesErrors << QStringLiteral("%1: %2").arg(series.title, failure.message());
            continue;
        }
        // Only episodes still wanted are written, a series' at once: a run with nothing new
        // only reads.
        std::vector<EpisodeInfo> toNote;
        for (CatalogueEpisode& episode : episodes) {
            if (!seenEpisodes.insert(episode.info.id).second) continue;
            if (!library.wantsRecording(episode.info.id)) continue;
            if (noteSeen) toNote.push_back(episode.info);
            plan.wanted.push_back(std::move(episode));
        }
        if (!toNote.empty()) library.noteSeen(toNote);
    }
    return plan;
}

}  // namespace soramado::cli
