#include "catalogue/SeriesSearch.h"

#include "catalogue/KeywordMatcher.h"

#include <memory>
#include <vector>

namespace soramado {

namespace {

using Matchers = std::vector<std::unique_ptr<KeywordMatcher>>;

// Keywords are tried in order, each compiled at the first title it is tried on, so that an
// unusable keyword fails where a walk over the feed would fail.
bool anyMatches(Matchers& matchers, std::u16string_view title) {
    for (auto& matcher : matchers) {
        const auto& literal = matcher->literal();
        if (literal ? title.find(*literal) != std::u16string_view::npos : matcher->matches(title)) return true;
    }
    return false;
}

// One plain-text keyword is looked for in all the titles at once: a hit that runs on into the
// next title counts for neither.
void listTitlesHolding(const SeriesIndex& index, std::u16string_view literal, std::vector<SeriesRow>& rows) {
    const std::u16string_view titles = index.titles();
    std::size_t from = 0;
    for (std::size_t at = titles.find(literal); at != std::u16string_view::npos; at = titles.find(literal, from)) {
        const std::size_t turn = index.turnAt(at);
        if (at + literal.size() > index.titleEnd(turn)) {
            from = at + 1;
            continue;
        }
        index.list(turn, rows);
        from = index.titleEnd(turn);
    }
}

void listMatches(const SeriesIndex& index, const QStringList& keywords, const MatchLimits& limits,
                 std::vector<SeriesRow>& rows) {
    Matchers matchers;
    for (const QString& keyword : keywords) matchers.push_back(std::make_unique<KeywordMatcher>(keyword, limits));
    if (index.turnCount() > 0) {
        if (matchers.size() == 1 && matchers.front()->literal()) {
            listTitlesHolding(index, *matchers.front()->literal(), rows);
        } else {
            for (std::size_t turn = 0; turn < index.turnCount(); ++turn)
                if (anyMatches(matchers, index.title(turn))) index.list(turn, rows);
        }
    }
    if (index.end()) throw *index.end();
}

}  // namespace

SeriesSearchResult searchSeries(const SeriesIndex& index, const QString& keyword, const MatchLimits& limits) {
    return searchSeriesMatchingAny(index, QStringList{keyword}, limits);
}

SeriesSearchResult searchSeries(const FeedText& feed, const QString& keyword, const MatchLimits& limits) {
    return searchSeries(SeriesIndex(feed), keyword, limits);
}

SeriesSearchResult searchSeriesMatchingAny(const SeriesIndex& index, const QStringList& keywords,
                                           const MatchLimits& limits) {
    SeriesSearchResult result;
    try {
        listMatches(index, keywords, limits, result.rows);
    } catch (const AppError& error) {
        result.error = error;
    }
    return result;
}

SeriesSearchResult searchSeriesMatchingAny(const FeedText& feed, const QStringList& keywords,
                                           const MatchLimits& limits) {
    return searchSeriesMatchingAny(SeriesIndex(feed), keywords, limits);
}

}  // namespace soramado
