#include "CatalogueTesting.h"
#include "catalogue/SeriesSearch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace soramado {
namespace {

using test::corner;
using test::cornersFeed;
using test::errorOf;
using test::Failure;
using test::rowsOf;

// Titles as JSON string contents.
const std::vector<std::string> kTitles = {
    "Morning News", "news at night",       "Jazz", "英会話タイム", "", "Part 2",
    "第２回",       R"(line1\u2028line2)", "😀",    "MORNING",
};

std::vector<QString> titlesListedFor(const QString& keyword) {
    std::string elements;
    for (const auto& title : kTitles) elements += (elements.empty() ? "" : ",") + corner(title);
    const auto rows = rowsOf(searchSeries(FeedText(cornersFeed(elements)), keyword));
    std::vector<QString> titles;
    for (const auto& row : rows) titles.push_back(row.title);
    return titles;
}

struct KeywordCase {
    const char* name;
    QString keyword;
    std::vector<QString> titles;
};

void PrintTo(const KeywordCase& c, std::ostream* out) { *out << c.name; }

class Keyword : public ::testing::TestWithParam<KeywordCase> {};

TEST_P(Keyword, ListsExactlyTheseTitles) {
    EXPECT_THAT(titlesListedFor(GetParam().keyword), ::testing::ElementsAreArray(GetParam().titles));
}

INSTANTIATE_TEST_SUITE_P(
    Semantics, Keyword,
    ::testing::Values(KeywordCase{"FoundAnywhere", "News", {"Morning News"}},
                      KeywordCase{"CaseSensitive", "news", {"news at night"}},
                      KeywordCase{"Japanese", "会話", {"英会話タイム"}},
                      // A star only counts where it takes at least one letter.
                      KeywordCase{"StarListsTitlesWithTheLetter", "a*", {"news at night", "Jazz", "Part 2"}},
                      KeywordCase{"OnlyEmptyMatchesListNothing", "x*|^$", {}},
                      KeywordCase{"DigitsAreAscii", "\\d", {"Part 2", "line1\u2028line2"}},
                      KeywordCase{"WordClassIsAscii", "^\\w+$", {"Jazz", "MORNING"}},
                      KeywordCase{"UnicodeLineSeparatorEndsALine", "(?m)^line2", {"line1\u2028line2"}},
                      KeywordCase{"SurrogatePairIsOneCharacter", "^.$", {"😀"}},
                      KeywordCase{"InlineCaselessOption", "(?i)^morning", {"Morning News", "MORNING"}},
                      KeywordCase{"BarAloneMakesAlternatives", "Jazz|会話", {"Jazz", "英会話タイム"}},
                      // Plain text is looked for in the UTF-8 title without the regular-expression engine:
                      // it must list what the engine would.
                      KeywordCase{"PlainTextWithBlanksAndMarks", "at n", {"news at night"}},
                      KeywordCase{"PlainTextSameAsGroup", "(?:英会話)", {"英会話タイム"}},
                      KeywordCase{"PlainTextIsNotCaseless", "jazz", {}},
                      KeywordCase{"PlainTextWithALineSeparator", QStringLiteral("1\u2028l"), {"line1\u2028line2"}},
                      KeywordCase{"PlainTextFullWidthDigit", QStringLiteral("２"), {"第２回"}},
                      KeywordCase{"PlainTextEmoji", QStringLiteral("😀"), {"😀"}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(KeywordErrors, EmptyOrBadKeywordFailsAtTheFirstTitle) {
    const struct {
        QString keyword;
        QString message;
    } cases[] = {
        {"", "RegEx に正規表現を指定する必要があります"},
        {"ab(", "オフセット 3 で正規表現にエラーがあります: missing closing parenthesis"},
        {"x{2,1}", "オフセット 5 で正規表現にエラーがあります: numbers out of order in {} quantifier"},
        {"英(?<", "オフセット 4 で正規表現にエラーがあります: subpattern name expected"},
        {QStringLiteral("ab") + QChar(0xD800),
         "オフセット 2 で正規表現にエラーがあります: UTF-16 error: missing low surrogate at end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword.toStdString());
        // A lone first member still tests an (empty) title.
        for (const std::string& elements : {corner("A"), std::string(R"({"id":1})")}) {
            const SeriesSearchResult found = searchSeries(FeedText(cornersFeed(elements)), c.keyword);
            EXPECT_EQ(errorOf(found.error), (Failure{"ERegularExpressionError", c.message}));
            EXPECT_TRUE(found.rows.empty());
        }
    }
}

TEST(KeywordErrors, NoTitleTestedMeansNoKeywordError) {
    for (const std::string feed : {R"({"corners":[]})", R"({"x":1})", R"({"corners":[{},1,[]]})"}) {
        for (const QString& keyword : {QString(), QStringLiteral("(")}) {
            const SeriesSearchResult found = searchSeries(FeedText(feed), keyword);
            EXPECT_EQ(errorOf(found.error), std::nullopt) << feed;
            EXPECT_TRUE(found.rows.empty());
        }
    }
}

// Ordinary titles, some of which send a keyword like (\w+\s?)+$ into exponential
// backtracking: a run of words and blanks that ends in a character \w does not take.
const std::vector<std::string> kOrdinaryTitles = {
    "Morning News",         "英会話タイム 第3回",
    "Jazz Tonight",         "Classical Concert Hall (Live)",
    "Weekend Music Lounge", "Sunday Afternoon Concert (Live)",
    "The World Music Hour", "Late Night Jazz Session (Part 2)",
    "ラジオ深夜便",         "Classic Rock Anthology (Rebroadcast)",
};

std::string ordinaryFeed(std::size_t count) {
    std::string elements;
    for (std::size_t i = 0; i < count; ++i)
        elements += (i == 0 ? "" : ",") + corner(kOrdinaryTitles[i % kOrdinaryTitles.size()]);
    return cornersFeed(elements);
}

std::vector<QString> titlesOf(const std::vector<SeriesRow>& rows) {
    std::vector<QString> titles;
    for (const auto& row : rows) titles.push_back(row.title);
    return titles;
}

TEST(KeywordLimits, BacktrackingKeywordEndsAtTheFirstTitleOverTheMatchLimit) {
    // With PCRE2's own limit every title stays just under it and 3000 of them freeze the
    // search; each costs ten times the step limit of one search's title now.
    const SeriesSearchResult found = searchSeries(FeedText(ordinaryFeed(3000)), R"((\w+\s?)+$)");
    EXPECT_EQ(errorOf(found.error), (Failure{"ERegularExpressionError",
                                             "Error while matching the regular expression: match limit exceeded"}));
    EXPECT_THAT(titlesOf(found.rows), ::testing::ElementsAre("Morning News", "Jazz Tonight"));
}

TEST(KeywordLimits, TimeBudgetEndsTheSearchKeepingTheRowsBefore) {
    // A clock that moves one second each time it is read: once when the search starts, then
    // before each title the engine tests.
    auto ticks = std::make_shared<int>(0);
    MatchLimits limits;
    limits.timeBudget = std::chrono::milliseconds(2500);
    limits.now = [ticks] { return std::chrono::steady_clock::time_point(std::chrono::seconds(++*ticks)); };

    const SeriesSearchResult found = searchSeries(FeedText(ordinaryFeed(10)), "^[MJ]", limits);
    EXPECT_EQ(errorOf(found.error),
              (Failure{"ERegularExpressionError", "Error while matching the regular expression: time limit exceeded"}));
    EXPECT_THAT(titlesOf(found.rows), ::testing::ElementsAre("Morning News")) << "titles 1 and 2 were tested, not 3";
    EXPECT_EQ(*ticks, 4);
}

TEST(KeywordLimits, PlainKeywordIsNotTimed) {
    // Plain text is found without the engine, in time bounded by the feed's size.
    auto ticks = std::make_shared<int>(0);
    MatchLimits limits;
    limits.timeBudget = std::chrono::milliseconds(0);
    limits.now = [ticks] { return std::chrono::steady_clock::time_point(std::chrono::hours(++*ticks)); };
    const auto rows = rowsOf(searchSeries(FeedText(ordinaryFeed(10)), "Jazz", limits));
    EXPECT_THAT(titlesOf(rows), ::testing::ElementsAre("Jazz Tonight", "Late Night Jazz Session (Part 2)"));
}

}  // namespace
}  // namespace soramado
