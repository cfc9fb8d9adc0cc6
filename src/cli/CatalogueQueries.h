#pragma once

#include "catalogue/SeriesSearch.h"
#include "cli/ExitCode.h"
#include "recorder/RecorderError.h"
#include "session/CatalogueEpisode.h"
#include "session/CatalogueSession.h"

#include <QString>

#include <vector>

namespace soramado {
struct AppSettings;
}

namespace soramado::cli {

// The catalogue as the command line reads it: an answer other than success (but a series'
// 404, a series the API does not list) is a failure, and every failure ends the command with a
// message that says what failed and where (FailureText.h) and ExitCode::FeedFailure.
CatalogueSession catalogueSession(const AppSettings& settings, TrafficLog& log);

// A catalogue that could not be read, as the command line says it: a keyword whose matching
// ran away is the keyword's fault (ExitCode::BadUsage); anything else is the feed's
// (ExitCode::FeedFailure). `keyword` is null when the walk matched the subscriptions.
CliFailure catalogueFailure(const RecorderError& error, const QString& keyword, const AppSettings& settings);

// Throws CliFailure(BadUsage) saying why when `keyword` is no usable regular expression. The window finds out at the
// first title; the command line says so before any request.
void checkKeyword(const QString& keyword);

// The window's series search over the new-arrivals feed. A feed that cannot be read ends with
// ExitCode::FeedFailure, a keyword that runs away with ExitCode::BadUsage.
std::vector<SeriesRow> findSeries(CatalogueSession& session, const QString& keyword, const AppSettings& settings);

// The series with these ids as the new-arrivals feed lists it, for its title; a series the
// feed does not list keeps an empty title.
SeriesRow seriesWithIds(CatalogueSession& session, const QString& siteId, const QString& cornerSiteId,
                        const AppSettings& settings);

// The episodes of one series, in feed order; those without a stream URL are left out, as
// nothing can be played or recorded from them.
std::vector<CatalogueEpisode> episodesOf(CatalogueSession& session, const SeriesRow& series,
                                         const AppSettings& settings);

// "h:mm:ss".
QString formatDuration(int seconds);

}  // namespace soramado::cli
