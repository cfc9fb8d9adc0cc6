#pragma once

#include "common/FeedText.h"

#include <QString>

#include <vector>

namespace soramado {

struct SeriesRow {
    QString title;
    QString siteId;
    QString cornerSiteId;
};

// Walks the `corners` of the kept new-arrivals text and appends every series whose title
// matches `keyword` (see KeywordMatcher) to `rows`, in feed order. Corner members are taken by
// position in turns of eight: 2 is the title, 7 the site id, 8 the corner site id.
// Throws AppError; `rows` then holds every series listed before the error, each with its ids.
void searchSeries(const FeedText& feed, const QString& keyword, std::vector<SeriesRow>& rows);

}  // namespace soramado
