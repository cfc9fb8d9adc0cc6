#pragma once

#include "catalogue/KeywordMatcher.h"
#include "catalogue/WalkResult.h"
#include "common/FeedText.h"

#include <QString>
#include <QStringList>

namespace soramado {

struct SeriesRow {
    QString title;
    QString siteId;
    QString cornerSiteId;
};

using SeriesSearchResult = WalkResult<SeriesRow>;

// Walks the `corners` of the kept new-arrivals text and lists every series whose title
// matches `keyword` (see KeywordMatcher), in feed order. Corner members are taken by position
// in turns of eight: 2 is the title, 7 the site id, 8 the corner site id. A feed or keyword
// error ends the walk: the result then holds every series listed before it, each with its
// ids, and the error. `limits` bound the matching work (see MatchLimits).
SeriesSearchResult searchSeries(const FeedText& feed, const QString& keyword, const MatchLimits& limits = {});

// The same walk in one pass for several keywords: a series is listed once, in feed order,
// when any of them matches its title. Errors as for searchSeries.
SeriesSearchResult searchSeriesMatchingAny(const FeedText& feed, const QStringList& keywords,
                                           const MatchLimits& limits = {});

}  // namespace soramado
