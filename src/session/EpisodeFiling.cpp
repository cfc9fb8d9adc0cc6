#include "session/EpisodeFiling.h"

#include "playback/RecordingFileName.h"

#include <QDir>

namespace soramado {

EpisodeTarget episodeTarget(const QString& into, const CatalogueEpisode& episode) {
    const EpisodeInfo& info = episode.info;
    // A series the new-arrivals feed no longer lists has no title; its ids name the folder.
    const QString series = info.seriesTitle.isEmpty() ? info.siteId + u'_' + info.cornerSiteId : info.seriesTitle;
    const QString title =
        episode.airDay.isEmpty() ? info.episodeTitle : info.episodeTitle + QStringLiteral(" (") + episode.airDay + u')';
    return {QDir(into).filePath(safeFileName(series)), safeFileName(title, QStringLiteral(".m4a"))};
}

QList<QPair<QString, QString>> episodeTags(const CatalogueEpisode& episode) {
    // The series is the album and its artist too, so that music players group its episodes.
    QList<QPair<QString, QString>> tags{{QStringLiteral("title"), episode.info.episodeTitle},
                                        {QStringLiteral("album"), episode.info.seriesTitle},
                                        {QStringLiteral("artist"), episode.info.seriesTitle},
                                        {QStringLiteral("album_artist"), episode.info.seriesTitle}};
    if (!episode.airDay.isEmpty()) tags.append({QStringLiteral("date"), episode.airDay});
    tags.append({QStringLiteral("episode_id"), episode.info.id});
    return tags;
}

}  // namespace soramado
