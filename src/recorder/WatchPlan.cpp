#include "recorder/WatchPlan.h"

#include "catalogue/KeywordMatcher.h"
#include "library/Library.h"
#include "recorder/CatalogueReading.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

namespace soramado {

namespace {

// Whether `keyword` matches the title of one of `series`. A keyword that runs past the matching
// limits counts as matching: the walk told of it already, and silence must not be claimed.
bool matchesAny(const QString& keyword, const std::vector<SeriesRow>& series) {
    KeywordMatcher matcher(keyword);
    try {
        for (const SeriesRow& row : series)
            if (matcher.matches(std::u16string_view(reinterpret_cast<const char16_t*>(row.title.utf16()),
                                                    static_cast<std::size_t>(row.title.size()))))
                return true;
    } catch (const KeywordError&) {
        return true;
    }
    return false;
}

}  // namespace

void sortOldestFirst(std::vector<CatalogueEpisode>& episodes) {
    std::stable_sort(episodes.begin(), episodes.end(), [](const CatalogueEpisode& a, const CatalogueEpisode& b) {
        if (a.airDay.isEmpty() != b.airDay.isEmpty()) return b.airDay.isEmpty();
        return a.airDay < b.airDay;
    });
}

WatchPlan planWatch(CatalogueSession& session, Library& library, const QStringList& keywords, bool noteSeen,
                    const std::map<QString, FoundRecording>& onDisk, const QString& whyGone) {
    WatchPlan plan;
    plan.series = followedSeries(session, keywords);
    for (const QString& keyword : keywords) plan.keywordMatches.emplace_back(keyword, matchesAny(keyword, plan.series));

    std::set<QString> seenEpisodes;
    std::set<SeriesKey> readSeries;
    for (const SeriesRow& series : plan.series) {
        std::vector<CatalogueEpisode> episodes;
        try {
            episodes = seriesEpisodes(session, series);
        } catch (const RecorderError& error) {
            plan.seriesFailures.push_back({series, error});
            continue;
        }
        readSeries.insert({series.siteId, series.cornerSiteId});
        // Only episodes still wanted are written, a series' at once: a run with nothing new
        // only reads. An episode two series list is wanted once.
        std::vector<EpisodeInfo> toNote;
        std::optional<std::vector<EpisodeEntry>> seriesRows;
        for (CatalogueEpisode& episode : episodes) {
            if (!seenEpisodes.insert(episode.info.id).second) continue;
            if (onDisk.count(episode.info.id) || !library.wantsRecording(episode.info.id)) continue;
            // Only an id never seen may be a republished one: once noted, its own row decides.
            if (!library.entry(episode.info.id)) {
                if (!seriesRows) seriesRows = library.seriesEntries(series.siteId, series.cornerSiteId);
                if (auto original = republishedOriginal(episode, *seriesRows)) {
                    plan.republished.push_back({std::move(episode), std::move(*original)});
                    continue;
                }
            }
            if (noteSeen) toNote.push_back(episode.info);
            plan.wanted.push_back(std::move(episode));
        }
        if (!toNote.empty()) library.noteSeen(toNote);
    }
    sortOldestFirst(plan.wanted);
    if (noteSeen) {
        for (const RepublishedEpisode& republished : plan.republished) {
            library.noteSeen(republished.episode.info);
            library.markSkipped(republished.episode.info.id,
                                QStringLiteral("republished; recorded before as %1").arg(republished.originalId));
        }
    }
    if (noteSeen) plan.missed = markGoneUnrecorded(library, readSeries, seenEpisodes, whyGone);
    return plan;
}

}  // namespace soramado
