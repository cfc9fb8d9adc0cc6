#include "cli/CatalogueQueries.h"

#include "catalogue/EpisodeDuration.h"
#include "catalogue/EpisodeList.h"
#include "catalogue/KeywordMatcher.h"
#include "cli/CliContext.h"
#include "cli/ExitCode.h"
#include "cli/FailureText.h"
#include "common/AppError.h"
#include "feed/FeedRequestError.h"

namespace soramado::cli {

CatalogueSession catalogueSession(const CliSettings& settings, TrafficLog& log) {
    auto reportFailure = [settings](const std::string& url, const std::exception& failure) {
        if (const auto* request = dynamic_cast<const FeedRequestError*>(&failure))
            throw CliFailure(ExitCode::FeedFailure, feedFailureText(*request, url, settings));
        if (const auto* status = dynamic_cast<const FeedStatusError*>(&failure))
            throw CliFailure(ExitCode::FeedFailure, httpFailureText(status->status(), status->reason(), url));
        if (const auto* unread = dynamic_cast<const AppError*>(&failure))
            throw CliFailure(ExitCode::FeedFailure, feedReadFailureText(*unread, url));
    };
    return CatalogueSession(settings.apiBaseUrl, log, settings.feedSettings, CatalogueSession::StatusRule::SuccessOnly,
                            reportFailure);
}

void failWalk(const AppError& error, const QString& keyword, const std::string& url) {
    if (error.kind() == ErrorKind::RegularExpressionError)
        throw CliFailure(ExitCode::BadUsage, keywordFailureText(keyword, error));
    throw CliFailure(ExitCode::FeedFailure, feedReadFailureText(error, url));
}

void checkKeyword(const QString& keyword) {
    try {
        KeywordMatcher matcher(keyword);
        matcher.matches(u"");
    } catch (const AppError& error) {
        throw CliFailure(ExitCode::BadUsage, keywordFailureText(keyword, error));
    }
}

std::vector<SeriesRow> findSeries(CatalogueSession& session, const QString& keyword) {
    checkKeyword(keyword);
    SeriesSearchResult found = searchSeries(session.newArrivals(), keyword);
    if (found.error) failWalk(*found.error, keyword, session.newArrivalsUrl());
    return std::move(found.rows);
}

SeriesRow seriesWithIds(CatalogueSession& session, const QString& siteId, const QString& cornerSiteId) {
    // Every title that the window could list matches a single character of any kind.
    for (SeriesRow& row : findSeries(session, QStringLiteral("(?s).")))
        if (row.siteId == siteId && row.cornerSiteId == cornerSiteId) return std::move(row);
    return {QString(), siteId, cornerSiteId};
}

std::vector<CatalogueEpisode> episodesOf(CatalogueSession& session, const SeriesRow& series) {
    EpisodeListResult listed = listEpisodes(session.series(series.siteId, series.cornerSiteId));
    if (listed.error) failWalk(*listed.error, QString(), session.seriesUrl(series.siteId, series.cornerSiteId));
    std::vector<EpisodeRow>& rows = listed.rows;
    std::vector<CatalogueEpisode> episodes;
    episodes.reserve(rows.size());
    for (EpisodeRow& row : rows) {
        if (row.streamUrl.isEmpty()) continue;
        CatalogueEpisode episode;
        EpisodeInfo& info = episode.info;
        info.id = row.contentsId.isEmpty() ? row.streamUrl : row.contentsId;
        info.seriesTitle = series.title;
        info.siteId = series.siteId;
        info.cornerSiteId = series.cornerSiteId;
        info.episodeTitle = std::move(row.title);
        info.airDate = std::move(row.airDate);
        info.streamUrl = std::move(row.streamUrl);
        episode.airDay = airDayOf(row.contentsId);
        episode.durationSeconds = row.durationSeconds;
        episodes.push_back(std::move(episode));
    }
    return episodes;
}

QString formatDuration(int seconds) {
    const int s = seconds < 0 ? 0 : seconds;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace soramado::cli
