/*
 * Carries out the search and episodes commands. Each command checks its keyword, opens one
 * catalogue session from the context's settings and traffic log, queries it, prints the rows as
 * text or JSON, and returns NothingFound when the result is empty.
 */
#include "cli/SearchCommands.h"

#include "cli/CatalogueQueries.h"
#include "cli/CliOutput.h"

namespace soramado::cli {

namespace {

// Dereferences context.trafficLog, so the context must carry one.
CatalogueSession sessionFor(CliContext& context) { return catalogueSession(context.settings, *context.trafficLog); }

}  // namespace

ExitCode runSearch(CliContext& context, const QString& keyword, bool json) {
    // The keyword is checked before any session is made, so a bad keyword fails before the
    // catalogue is queried.
    checkKeyword(keyword);
    CatalogueSession session = sessionFor(context);
    const auto rows = findSeries(session, keyword, context.settings);
    printSeries(context.out, rows, json);
    // The rows have already been printed even when empty; an empty result only adds the line on
    // standard error and a different exit code.
    if (!rows.empty()) return ExitCode::Done;
    context.err << "soramado-cli: no series title matches " << quotedForTerminal(keyword).toStdString() << '\n';
    return ExitCode::NothingFound;
}

ExitCode runEpisodes(CliContext& context, const std::optional<QString>& keyword,
                     const std::optional<SeriesChoice>& series, bool json) {
    if (keyword) checkKeyword(*keyword);
    CatalogueSession session = sessionFor(context);
    std::vector<SeriesRow> chosen;
    // A chosen series is used as given, by its ids. Otherwise the keyword is dereferenced, which
    // relies on exactly one of the two being set.
    if (series) {
        chosen.push_back(seriesWithIds(session, series->siteId, series->cornerSiteId, context.settings));
    } else {
        chosen = findSeries(session, *keyword, context.settings);
    }
    std::vector<CatalogueEpisode> episodes;
    // The episodes of every matched series are joined in the order findSeries returned the series.
    for (const SeriesRow& row : chosen) {
        auto found = episodesOf(session, row, context.settings);
        episodes.insert(episodes.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }
    printEpisodes(context.out, episodes, json);
    return episodes.empty() ? ExitCode::NothingFound : ExitCode::Done;
}

}  // namespace soramado::cli
