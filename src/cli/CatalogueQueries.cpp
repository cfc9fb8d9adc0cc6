/*
 * Runs the command line's catalogue reads through worded, which turns a RecorderError into a
 * CliFailure through catalogueFailure. That function sorts the kept cause by type: request, status
 * and read failures become FeedFailure, while a regular-expression error becomes BadUsage worded
 * against the keyword. findSeries checks the keyword before any request.
 */
#include "cli/CatalogueQueries.h"

#include "cli/FailureText.h"
#include "common/AppError.h"
#include "feed/FeedRequestError.h"
#include "recorder/CatalogueReading.h"
#include "recorder/SubscriptionKeywords.h"
#include "startup/AppSettings.h"

namespace soramado::cli {

namespace {

// `read` with the catalogue's failures worded for the terminal.
template <typename Read>
auto worded(Read read, const QString& keyword, const AppSettings& settings) {
    try {
        return read();
    } catch (const RecorderError& error) {
        throw catalogueFailure(error, keyword, settings);
    }
}

}  // namespace

CatalogueSession catalogueSession(const AppSettings& settings, TrafficLog& log) {
    return CatalogueSession(settings.apiBaseUrl, log, settings.feedSettings, CatalogueSession::StatusRule::SuccessOnly);
}

CliFailure catalogueFailure(const RecorderError& error, const QString& keyword, const AppSettings& settings) {
    const std::string& url = error.url();
    try {
        // Rethrowing the kept cause lets the clauses below sort it by type, the first that fits
        // winning. Any other type falls to the last clause and keeps the error's own message.
        std::rethrow_exception(error.cause());
    } catch (const FeedRequestError& request) {
        return {ExitCode::FeedFailure, feedFailureText(request, url, settings)};
    } catch (const FeedStatusError& status) {
        return {ExitCode::FeedFailure, httpFailureText(status.status(), status.reason(), url)};
    } catch (const AppError& failure) {
        // Only a regular-expression failure is blamed on the keyword; every other AppError is the
        // feed's.
        if (failure.kind() == ErrorKind::RegularExpressionError)
            return {ExitCode::BadUsage, keywordFailureText(keyword, failure)};
        return {ExitCode::FeedFailure, feedReadFailureText(failure, url)};
    } catch (...) {
        return {ExitCode::FeedFailure, error.message()};
    }
}

void checkKeyword(const QString& keyword) {
    if (const auto problem = keywordProblem(keyword))
        throw CliFailure(ExitCode::BadUsage, keywordFailureText(keyword, *problem));
}

std::vector<SeriesRow> findSeries(CatalogueSession& session, const QString& keyword, const AppSettings& settings) {
    checkKeyword(keyword);
    return worded([&] { return seriesMatching(session, keyword); }, keyword, settings);
}

SeriesRow seriesWithIds(CatalogueSession& session, const QString& siteId, const QString& cornerSiteId,
                        const AppSettings& settings) {
    // The keyword handed on is only what catalogueFailure quotes should a regular-expression error
    // arise here.
    return worded([&] { return soramado::seriesWithIds(session, siteId, cornerSiteId); }, QStringLiteral("(?s)."),
                  settings);
}

std::vector<CatalogueEpisode> episodesOf(CatalogueSession& session, const SeriesRow& series,
                                         const AppSettings& settings) {
    return worded([&] { return seriesEpisodes(session, series); }, QString(), settings);
}

QString formatDuration(int seconds) {
    // Negative seconds show as 0:00:00. Minutes and seconds are zero-padded, hours are not: 3725
    // gives "1:02:05".
    const int s = seconds < 0 ? 0 : seconds;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace soramado::cli
