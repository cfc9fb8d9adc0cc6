#pragma once

#include "catalogue/KeywordMatcher.h"
#include "catalogue/SeriesIndex.h"
#include "catalogue/SeriesRow.h"
#include "catalogue/WalkResult.h"
#include "common/FeedText.h"

#include <QString>
#include <QStringList>

namespace soramado {

using SeriesSearchResult = WalkResult<SeriesRow>;

// Lists every series of the new-arrivals feed whose title matches `keyword` (see
// KeywordMatcher), in feed order. Corner members are taken by position in turns of eight: 2 is
// the title, 7 the site id, 8 the corner site id. A feed or keyword error ends the search: the
// result then holds every series listed before it, each with its ids, and the error. `limits`
// bound the matching work (see MatchLimits). The index serves any number of searches; the
// feed text is read into one first.
SeriesSearchResult searchSeries(const SeriesIndex& index, const QString& keyword, const MatchLimits& limits = {});
SeriesSearchResult searchSeries(const FeedText& feed, const QString& keyword, const MatchLimits& limits = {});

// The same search for several keywords: a series is listed once, in feed order, when any of
// them matches its title. Errors as for searchSeries.
SeriesSearchResult searchSeriesMatchingAny(const SeriesIndex& index, const QStringList& keywords,
                                           const MatchLimits& limits = {});
SeriesSearchResult searchSeriesMatchingAny(const FeedText& feed, const QStringList& keywords,
                                           const MatchLimits& limits = {});

}  // namespace soramado
