#pragma once

#include "common/FeedText.h"

#include <QString>
#include <QStringList>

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

// The same walk in one pass for several keywords: a series is listed once, in feed order,
// when any of them matches its title. Errors as for searchSeries.
void searchSeriesMatchingAny(const FeedText& feed, const QStringList& keywords, std::vector<SeriesRow>& rows);

}  // namespace soramado
