/*
 * Tells whether a catalogue episode was already recorded under another id. It compares the
 * broadcast start held in each id, as an instant, together with the site, the corner and the
 * episode title.
 */
#include "recorder/Republished.h"

#include "catalogue/EpisodeDuration.h"
#include "catalogue/IsoDateTime.h"
#include "common/AppError.h"

namespace soramado {

namespace {

// The broadcast start held in the id, as an instant: two ids may write one time in two offsets.
std::optional<qint64> broadcastStart(const QString& id) {
    try {
        const QString start = EpisodeStartText(id);
        // An unparsable start, or a start text that is empty or the whole id, gives no start, so
        // that episode never matches.
        if (start.isEmpty() || start == id) return std::nullopt;
        return isoDateTimeToMSecs(start);
    } catch (const AppError&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<QString> republishedOriginal(const CatalogueEpisode& episode,
                                           const std::vector<EpisodeEntry>& seriesEntries) {
    const std::optional<qint64> start = broadcastStart(episode.info.id);
    if (!start || episode.info.episodeTitle.isEmpty()) return std::nullopt;
    for (const EpisodeEntry& entry : seriesEntries) {
        if (entry.state != EpisodeState::Recorded && entry.state != EpisodeState::Removed) continue;
        if (entry.info.id == episode.info.id || entry.info.siteId != episode.info.siteId ||
            entry.info.cornerSiteId != episode.info.cornerSiteId ||
            entry.info.episodeTitle != episode.info.episodeTitle)
            continue;
        // Starts are compared in milliseconds, so one instant written in two offsets matches. An
        // entry without a start yields nullopt, which never equals the engaged start.
        if (broadcastStart(entry.info.id) == start) return entry.info.id;
    }
    return std::nullopt;
}

}  // namespace soramado
