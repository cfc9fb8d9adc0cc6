#pragma once

#include "session/CatalogueEpisode.h"

#include <QList>
#include <QPair>
#include <QString>

namespace soramado {

// Where an episode's recording goes: INTO/<series>/<episode title> (<YYYY-MM-DD>).m4a, each
// part made safe by the window's file-name rules. Without a known air day the date is left out.
struct EpisodeTarget {
    QString directory;
    QString fileName;
};

EpisodeTarget episodeTarget(const QString& into, const CatalogueEpisode& episode);

// title, album = artist = album_artist = series, date = air day, and the feed's own id of the
// episode.
QList<QPair<QString, QString>> episodeTags(const CatalogueEpisode& episode);

}  // namespace soramado
