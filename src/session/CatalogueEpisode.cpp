/*
 * Builds a CatalogueEpisode from one feed row and its series: the series supplies its title and
 * ids, and the row's own fields are moved in.
 */
#include "session/CatalogueEpisode.h"

#include "catalogue/EpisodeDuration.h"

#include <utility>

namespace soramado {

CatalogueEpisode catalogueEpisode(const SeriesRow& series, EpisodeRow row) {
    CatalogueEpisode episode;
    EpisodeInfo& info = episode.info;
    // This runs before streamUrl is moved out below, so an id that falls back to the URL still
    // holds it.
    info.id = row.contentsId.isEmpty() ? row.streamUrl : row.contentsId;
    info.seriesTitle = series.title;
    info.siteId = series.siteId;
    info.cornerSiteId = series.cornerSiteId;
    info.episodeTitle = std::move(row.title);
    info.airDate = std::move(row.airDate);
    info.streamUrl = std::move(row.streamUrl);
    // The air day comes from contentsId alone, even when the id fell back to the stream URL.
    episode.airDay = airDayOf(row.contentsId);
    episode.durationSeconds = row.durationSeconds;
    return episode;
}

}  // namespace soramado
