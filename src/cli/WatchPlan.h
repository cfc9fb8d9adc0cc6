#pragma once

#include "catalogue/SeriesSearch.h"
#include "cli/CatalogueQueries.h"

#include <QStringList>

#include <vector>

namespace soramado {
class Library;
}

namespace soramado::cli {

class CatalogueSession;

// What one watch run will do.
struct WatchPlan {
    std::vector<SeriesRow> series;         // every series some subscription matches, once
    std::vector<CatalogueEpisode> wanted;  // the episodes the library wants recorded
    QStringList seriesErrors;              // series whose feed could not be read, with why
};

// One new-arrivals fetch, one walk for all keywords, then one fetch per matched series. With
// `noteSeen` every episode met is noted in the library; without it (a dry run) the library is
// only read. A series whose feed fails is reported in seriesErrors and the others go on; a
// new-arrivals failure ends the run with CliFailure.
WatchPlan planWatch(CatalogueSession& session, Library& library, const QStringList& keywords, bool noteSeen);

}  // namespace soramado::cli
