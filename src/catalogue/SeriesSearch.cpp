#include "catalogue/SeriesSearch.h"

#include "catalogue/FeedReader.h"
#include "catalogue/KeywordMatcher.h"
#include "catalogue/Utf8ToUtf16.h"
#include "common/AppError.h"
#include "common/TextDecoding.h"

#include <memory>

namespace soramado {

namespace {

constexpr int kTurnLength = 8;
constexpr int kTitlePosition = 2;
constexpr int kSiteIdPosition = 7;
constexpr int kCornerSiteIdPosition = 8;

QString toQString(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

// The corners of one search, each read turn by turn. One title buffer serves every corner, so
// testing a title allocates nothing once the buffer has grown.
class CornerWalk {
public:
    CornerWalk(FeedReader& reader, std::vector<std::unique_ptr<KeywordMatcher>>& matchers, std::vector<SeriesRow>& rows)
        : reader_(reader), matchers_(matchers), rows_(rows) {}

    void walk(simdjson::ondemand::object corner) {
        int position = 0;
        for (auto member : corner) {
            reader_.check(member.error());
            position = position % kTurnLength + 1;
            if (position == 1) startTurn();
            else if (position == kTitlePosition) testTitle(textOf(member));
            else if (matched_ && position == kSiteIdPosition) siteId_ = text::fromValidUtf8(textOf(member));
            else if (matched_ && position == kCornerSiteIdPosition) cornerSiteId_ = text::fromValidUtf8(textOf(member));
            if (position == kTurnLength) endTurn();
        }
        // Positions past the last member read as empty text.
        if (position != 0 && position != kTurnLength) {
            if (position < kTitlePosition) testTitle({});
            endTurn();
        }
    }

private:
    // Containers count as one member and read as empty text.
    // The value is read where it lies: copying it out first costs more than reading it.
    std::string_view textOf(simdjson::simdjson_result<simdjson::ondemand::field>& member) {
        return reader_.readText(member.value_unsafe().value()).value_or(std::string_view{});
    }

    void startTurn() {
        matched_ = false;
        siteId_.clear();
        cornerSiteId_.clear();
    }

    void testTitle(std::string_view utf8) {
        // A plain-text keyword is looked for in the UTF-8 title first: only a title that holds
        // it, or that a pattern must see, is converted.
        matched_ = false;
        bool converted = false;
        for (auto& matcher : matchers_) {
            if (const auto& literal = matcher->literalUtf8()) {
                matched_ = utf8.find(*literal) != std::string_view::npos;
            } else {
                if (!converted) title_ = utf8ToUtf16(utf8, titleBuffer_);
                converted = true;
                matched_ = matcher->matches(title_);
            }
            if (matched_) break;
        }
        if (matched_ && !converted) title_ = utf8ToUtf16(utf8, titleBuffer_);
    }

    void endTurn() {
        if (matched_) rows_.push_back({toQString(title_), siteId_, cornerSiteId_});
        matched_ = false;
    }

    FeedReader& reader_;
    std::vector<std::unique_ptr<KeywordMatcher>>& matchers_;
    std::vector<SeriesRow>& rows_;
    std::vector<char16_t> titleBuffer_ = std::vector<char16_t>(256);
    std::u16string_view title_;
    bool matched_ = false;
    QString siteId_;
    QString cornerSiteId_;
};

void walkCorners(const FeedText& feed, const QStringList& keywords, const MatchLimits& limits,
                 std::vector<SeriesRow>& rows) {
    FeedReader reader(feed);
    auto corners = reader.rootArray("corners");
    if (!corners) return;

    std::vector<std::unique_ptr<KeywordMatcher>> matchers;
    for (const QString& keyword : keywords) matchers.push_back(std::make_unique<KeywordMatcher>(keyword, limits));
    CornerWalk walk(reader, matchers, rows);
    for (auto elementResult : *corners) {
        auto element = reader.take(std::move(elementResult));
        // Only objects are corners; anything else is passed over.
        if (auto corner = reader.objectOf(element)) walk.walk(*corner);
    }
}

}  // namespace

SeriesSearchResult searchSeries(const FeedText& feed, const QString& keyword, const MatchLimits& limits) {
    return searchSeriesMatchingAny(feed, QStringList{keyword}, limits);
}

SeriesSearchResult searchSeriesMatchingAny(const FeedText& feed, const QStringList& keywords,
                                           const MatchLimits& limits) {
    SeriesSearchResult result;
    try {
        walkCorners(feed, keywords, limits, result.rows);
    } catch (const AppError& error) {
        result.error = error;
    }
    return result;
}

}  // namespace soramado
