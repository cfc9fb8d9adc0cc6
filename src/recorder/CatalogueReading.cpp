/*
 * Reads series and episodes through a catalogue session for a run, and turns every failure into a
 * RecorderError that names the address read. readAt runs one read, turning a stopped feed into
 * RunStopped and any other AppError into failAt. rowsOf then fails the same way when the walk over
 * the feed ended early. Each public function takes the feed's address first, pairs readAt and
 * rowsOf around it, and then removes duplicate rows or drops rows from the result.
 */
#include "recorder/CatalogueReading.h"

#include "catalogue/EpisodeList.h"
#include "feed/FeedRequestError.h"
#include "recorder/RecorderError.h"
#include "recorder/RunStopped.h"

#include <exception>
#include <set>
#include <utility>

namespace soramado {

namespace {

// The message puts the address before the error's reason, and the caught exception goes with it as
// the cause.
[[noreturn]] void failAt(const std::string& url, std::exception_ptr cause, const AppError& error) {
    throw RecorderError(url, std::move(cause), QString::fromStdString(url) + QStringLiteral(": ") + error.reason());
}

template <typename Read>
auto readAt(const std::string& url, Read read) {
    try {
        return read();
    } catch (const FeedStopped&) {
        // A FeedStopped leaves as RunStopped rather than as a failure of the address.
        throw RunStopped();
    } catch (const AppError& error) {
        failAt(url, std::current_exception(), error);
    }
}

// A walk that ended early fails the whole reading: a run must not act on part of a feed.
template <typename Row>
std::vector<Row> rowsOf(WalkResult<Row> walked, const std::string& url) {
    // The walk's error becomes an exception_ptr, so that it stands as the cause just as a thrown
    // one would.
    if (walked.error) failAt(url, std::make_exception_ptr(*walked.error), *walked.error);
    return std::move(walked.rows);
}

}  // namespace

std::vector<SeriesRow> seriesMatching(CatalogueSession& session, const QString& keyword) {
    // The address is taken before the read, so a failure names the feed that was asked for.
    const std::string url = session.newArrivalsUrl();
    return rowsOf(readAt(url, [&] { return searchSeries(session.newArrivals(), keyword); }), url);
}

std::vector<SeriesRow> followedSeries(CatalogueSession& session, const QStringList& keywords) {
    const std::string url = session.newArrivalsUrl();
    std::vector<SeriesRow> rows =
        rowsOf(readAt(url, [&] { return searchSeriesMatchingAny(session.newArrivals(), keywords); }), url);
    // The feed may list a series under several corners; it is read once.
    std::set<std::pair<QString, QString>> seen;
    std::vector<SeriesRow> once;
    // insert returns false for a pair of ids already seen, so only the first row of each series is
    // kept, in feed order.
    for (SeriesRow& row : rows)
        if (seen.insert({row.siteId, row.cornerSiteId}).second) once.push_back(std::move(row));
    return once;
}

SeriesRow seriesWithIds(CatalogueSession& session, const QString& siteId, const QString& cornerSiteId) {
    // Every title that the window could list matches a single character of any kind.
    for (SeriesRow& row : seriesMatching(session, QStringLiteral("(?s).")))
        if (row.siteId == siteId && row.cornerSiteId == cornerSiteId) return std::move(row);
    return {QString(), siteId, cornerSiteId};
}

std::vector<CatalogueEpisode> seriesEpisodes(CatalogueSession& session, const SeriesRow& series) {
    // The same address is used for the read and for any failure it raises.
    const std::string url = session.seriesUrl(series.siteId, series.cornerSiteId);
    std::vector<EpisodeRow> rows = rowsOf(readAt(url, [&] { return listEpisodes(session.seriesAt(url)); }), url);
    std::vector<CatalogueEpisode> episodes;
    episodes.reserve(rows.size());
    for (EpisodeRow& row : rows) {
        if (row.streamUrl.isEmpty()) continue;
        episodes.push_back(catalogueEpisode(series, std::move(row)));
    }
    return episodes;
}

}  // namespace soramado
