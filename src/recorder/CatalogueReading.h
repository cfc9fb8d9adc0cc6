#pragma once

#include "catalogue/SeriesSearch.h"
#include "session/CatalogueEpisode.h"
#include "session/CatalogueSession.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace soramado {

// The catalogue as a run reads it, for every front end. A feed that cannot be fetched or read,
// and a walk over it that ends early, throw RecorderError CatalogueUnreadable with the address
// asked for; nothing read before the failure is returned. The session must not turn failures
// into something else (no failure handler that throws).

// The series whose title matches `keyword`, in feed order (see searchSeries).
std::vector<SeriesRow> seriesMatching(CatalogueSession& session, const QString& keyword);

// The series any of `keywords` matches, each once, however many corners list it.
std::vector<SeriesRow> followedSeries(CatalogueSession& session, const QStringList& keywords);

// The series with these ids as the new-arrivals feed lists it, for its title; a series the
// feed does not list keeps an empty title.
SeriesRow seriesWithIds(CatalogueSession& session, const QString& siteId, const QString& cornerSiteId);

// The episodes of one series, in feed order; those without a stream URL are left out, as
// nothing can be played or recorded from them.
std::vector<CatalogueEpisode> seriesEpisodes(CatalogueSession& session, const SeriesRow& series);

}  // namespace soramado
