/*
 * Checks searchSeries and searchSeriesMatchingAny. They walk a feed's corners array and, for each
 * corner whose title matches a keyword, list its title, site id and corner site id. A corner is
 * read by member position in turns of eight: the second member is the title and the seventh and
 * eighth are the ids, whatever their names. Searches run on FeedText or on a prebuilt SeriesIndex,
 * and a failure comes back as an error alongside the rows listed before it. Cases cover positions,
 * finding the root member, type and syntax errors with exact byte offsets, and repeated searches
 * on one index.
 */
#include "CatalogueTesting.h"
#include "catalogue/SeriesSearch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace soramado {
namespace {

using test::corner;
using test::cornersFeed;
using test::errorOf;
using test::Failure;
using test::rowsOf;

using Row = std::tuple<QString, QString, QString>;

// Flattens rows to title, site id and corner site id, so whole listings compare with one matcher.
std::vector<Row> tuples(const std::vector<SeriesRow>& rows) {
    std::vector<Row> out;
    for (const auto& row : rows) out.emplace_back(row.title, row.siteId, row.cornerSiteId);
    return out;
}

// A feed and the rows that a search for "A" must list from it.
struct WalkCase {
    const char* name;
    std::string feed;
    std::vector<Row> rows;
};

void PrintTo(const WalkCase& c, std::ostream* out) { *out << c.name; }

class CornerWalk : public ::testing::TestWithParam<WalkCase> {};

// Every case searches for the plain text "A", so a corner matches when its title holds a capital A
// anywhere.
TEST_P(CornerWalk, ListsMatchingTitlesWithTheirIds) {
    const auto rows = rowsOf(searchSeries(FeedText(GetParam().feed), QStringLiteral("A")));
    EXPECT_THAT(tuples(rows), ::testing::ElementsAreArray(GetParam().rows));
}

// Members count by position only; names never matter. Titles with "A" match.
INSTANTIATE_TEST_SUITE_P(
    Positions, CornerWalk,
    ::testing::Values(
        WalkCase{"EightMembers", cornersFeed(corner("xAx", "s1", "c1")), {{"xAx", "s1", "c1"}}},
        WalkCase{"NamesDoNotMatter",
                 cornersFeed(R"({"z":0,"corner_site_id":"A!","a":0,"b":0,"c":0,"d":0,"title":"s","id":"c"})"),
                 {{"A!", "s", "c"}}},
        WalkCase{"SixMembersHaveNoIds", cornersFeed(R"({"id":1,"t":"A","a":0,"b":0,"c":0,"d":0})"), {{"A", "", ""}}},
        WalkCase{"SevenMembersHaveNoCornerSiteId",
                 cornersFeed(R"({"id":1,"t":"A","a":0,"b":0,"c":0,"d":0,"s":"s7"})"),
                 {{"A", "s7", ""}}},
        WalkCase{"NineMembersGiveAnEmptySecondTurn",
                 cornersFeed(R"({"id":1,"t":"A","a":0,"b":0,"c":0,"d":0,"s":"s","c8":"c","id2":2})"),
                 {{"A", "s", "c"}}},
        WalkCase{"SixteenMembersGiveTwoTurns",
                 cornersFeed(R"({"1":1,"2":"A1","3":0,"4":0,"5":0,"6":0,"7":"s1","8":"c1",)"
                             R"("9":2,"10":"A2","11":0,"12":0,"13":0,"14":0,"15":"s2","16":"c2"})"),
                 {{"A1", "s1", "c1"}, {"A2", "s2", "c2"}}},
        WalkCase{"SecondTurnOnly",
                 cornersFeed(R"({"1":1,"2":"x","3":0,"4":0,"5":0,"6":0,"7":"s1","8":"c1","9":2,"10":"A2"})"),
                 {{"A2", "", ""}}},
        WalkCase{"SingleMemberListsNothing", cornersFeed(R"({"title":"A"})"), {}},
        WalkCase{"EmptyObjectListsNothing", cornersFeed("{}"), {}},
        // A container counts as one member, reads as empty and is never gone into.
        WalkCase{"ContainerAtPositionEight",
                 cornersFeed(R"({"1":1,"2":"A1","3":0,"4":0,"5":0,"6":0,"7":"s1",)"
                             R"("8":{"1":1,"2":"A-inner","3":0,"4":0,"5":0,"6":0,"7":"si","8":"ci"},)"
                             R"("9":2,"10":"A2","11":0,"12":0,"13":0,"14":0,"15":"s2","16":"c2"})"),
                 {{"A1", "s1", ""}, {"A2", "s2", "c2"}}},
        WalkCase{"ContainersAtTitleAndSiteId",
                 cornersFeed(R"({"id":1,"t":["A"],"a":0,"b":0,"c":0,"d":0,"s":"s","c8":"c"},)"
                             R"({"id":1,"t":"A","a":0,"b":0,"c":0,"d":0,"s":{"A":"x"},"c8":"c"})"),
                 {{"A", "", "c"}}},
        WalkCase{"ContainersAtUnreadPositions",
                 cornersFeed(R"({"id":[1,2],"t":"A","a":{},"b":[],"c":{"x":[1]},"d":0,"s":"s","c8":"c"})"),
                 {{"A", "s", "c"}}},
        WalkCase{"NullsReadAsEmpty",
                 cornersFeed(R"({"id":null,"t":null,"a":0,"b":0,"c":0,"d":0,"s":"s","c8":"c"},)"
                             R"({"id":null,"t":"A","a":null,"b":0,"c":0,"d":0,"s":null,"c8":null})"),
                 {{"A", "", ""}}},
        WalkCase{"NonObjectElementsArePassedOver",
                 cornersFeed(R"(1,"A",null,true,["A","A","A","A","A","A","A","A"],)" + corner("A")),
                 {{"A", "S", "C"}}},
        WalkCase{"UnreadNumbersAtIdsOfUnmatchedCorners",
                 cornersFeed(R"({"id":1,"t":"x","a":0,"b":0,"c":0,"d":0,"s":7,"c8":true})"),
                 {}},
        WalkCase{"NonMatchingCornersLeaveNoTrace",
                 cornersFeed(corner("x", "s0", "c0") + "," + corner("A1", "s1", "c1") + "," + corner("y", "s2", "c2") +
                             "," + corner("A3", "s3", "c3")),
                 {{"A1", "s1", "c1"}, {"A3", "s3", "c3"}}},
        WalkCase{"EscapesAreDecoded",
                 cornersFeed(corner(R"(\u82f1A\n\"q\")", R"(s\/1)", "c")),
                 {{"英A\n\"q\"", "s/1", "c"}}}),
    [](const auto& param) { return std::string(param.param.name); });

// The root member named corners in any letter case is read, and only the first such member. A
// later one is never looked at, and a first one that is not an array lists nothing. Only the root
// object's own members count, so a nested corners member or a root that is an array lists nothing.
INSTANTIATE_TEST_SUITE_P(
    RootMember, CornerWalk,
    ::testing::Values(WalkCase{"UpperCase", R"({"CORNERS":[)" + corner("A") + "]}", {{"A", "S", "C"}}},
                      WalkCase{"MixedCase", R"({"total":3,"Corners":[)" + corner("A") + "]}", {{"A", "S", "C"}}},
                      WalkCase{"FirstMemberDecides",
                               R"({"corners":[)" + corner("A1") + R"(],"corners":[)" + corner("A2") + "]}",
                               {{"A1", "S", "C"}}},
                      WalkCase{"OtherNamesAreNotRead",
                               R"({"corner":[)" + corner("A") + R"(],"x":{"corners":[)" + corner("A") + "]}}",
                               {}},
                      WalkCase{"NotAnArray", R"({"corners":{"a":)" + corner("A") + "}}", {}},
                      // The first member of the name decides, even when it is no array and a later one is.
                      WalkCase{"FirstMemberNotAnArrayDecides", R"({"corners":{},"Corners":[)" + corner("A") + "]}", {}},
                      WalkCase{"EmptyArray", R"({"corners":[]})", {}},
                      WalkCase{"RootIsAnArray", "[" + cornersFeed(corner("A")) + "]", {}}),
    [](const auto& param) { return std::string(param.param.name); });

// 700 corners alternate unmatched x titles and matched A titles, so the 350 rows must be exactly
// the odd-numbered corners, each with its own ids. Row k comes from corner 2k+1; for example, row
// 0 is corner 1 with s1 and c1.
TEST(SeriesSearch, ListsEveryMatchPastThreeHundredAtItsOwnIndex) {
    std::string elements;
    for (int i = 0; i < 700; ++i) {
        if (i) elements += ",";
        const auto n = std::to_string(i);
        elements += corner(i % 2 ? "A" + n : "x" + n, "s" + n, "c" + n);
    }
    const auto rows = rowsOf(searchSeries(FeedText(cornersFeed(elements)), QStringLiteral("A")));
    ASSERT_EQ(rows.size(), 350u);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const auto n = QString::number(2 * k + 1);
        EXPECT_EQ(tuples({rows[k]})[0], Row("A" + n, "s" + n, "c" + n)) << "row " << k;
    }
}

// A feed, a keyword, the rows kept before the failure, and the failure itself.
struct ErrorCase {
    const char* name;
    std::string feed;
    QString keyword;
    std::vector<Row> rows;  // what stays listed
    Failure failure;
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

class SearchError : public ::testing::TestWithParam<ErrorCase> {};

// Corners after the failing one are never reached, so only the rows before it come back with the
// error.
TEST_P(SearchError, EndsTheSearchKeepingTheRowsBefore) {
    const SeriesSearchResult found = searchSeries(FeedText(GetParam().feed), GetParam().keyword);
    EXPECT_EQ(errorOf(found.error), GetParam().failure);
    EXPECT_THAT(tuples(found.rows), ::testing::ElementsAreArray(GetParam().rows));
}

// Plain text is looked for in all the titles at once, a pattern title by title: the two meet
// the same errors after the same rows.
TEST_P(SearchError, EndsAlikeForAPatternOfTheSameText) {
    // The grouped keyword matches the same titles but is taken as a pattern rather than plain
    // text.
    const SeriesSearchResult found =
        searchSeries(FeedText(GetParam().feed), QStringLiteral("(?:%1)").arg(GetParam().keyword));
    EXPECT_EQ(errorOf(found.error), GetParam().failure);
    EXPECT_THAT(tuples(found.rows), ::testing::ElementsAreArray(GetParam().rows));
}

// The kind and message expected when a number or boolean sits where text is read.
const Failure kInvalidCast{"EInvalidCast", QStringLiteral("無効なクラス型キャスト")};

// Each bad value sits where text is read: a title, the title of a second turn, or an id of a
// matched corner. Ids of unmatched corners are never read, so a number there is no error
// (UnreadNumbersAtIdsOfUnmatchedCorners). A number too large for sixty-four bits gives the same
// cast failure rather than a range failure.
INSTANTIATE_TEST_SUITE_P(
    Values, SearchError,
    ::testing::Values(
        ErrorCase{
            "NumberAtTitle", cornersFeed(corner("A1") + R"(,{"id":1,"t":5})"), "A", {{"A1", "S", "C"}}, kInvalidCast},
        ErrorCase{"NumbersBeyondSixtyFourBitsAtTitle",
                  cornersFeed(corner("A1") + R"(,{"id":1,"t":123456789012345678901234567890e400})"),
                  "A",
                  {{"A1", "S", "C"}},
                  kInvalidCast},
        ErrorCase{"TrueAtTitleOfSecondTurn",
                  cornersFeed(R"({"1":1,"2":"A","3":0,"4":0,"5":0,"6":0,"7":"s","8":"c","9":0,"10":true})"),
                  "A",
                  {{"A", "s", "c"}},
                  kInvalidCast},
        ErrorCase{"NumberAtSiteIdOfMatch",
                  cornersFeed(corner("A1") + R"(,{"id":1,"t":"A2","a":0,"b":0,"c":0,"d":0,"s":12,"c8":"c"})"),
                  "A",
                  {{"A1", "S", "C"}},
                  kInvalidCast},
        ErrorCase{"FalseAtCornerSiteIdOfMatch",
                  cornersFeed(corner("A1") + R"(,{"id":1,"t":"A2","a":0,"b":0,"c":0,"d":0,"s":"s","c8":false})"),
                  "A",
                  {{"A1", "S", "C"}},
                  kInvalidCast}),
    [](const auto& param) { return std::string(param.param.name); });

// A corner matched by several keywords is listed once, as Jazz 英会話 matches two of them. Rows keep
// feed order rather than keyword order.
TEST(SeriesSearch, SeveralKeywordsListEachSeriesOnceInFeedOrder) {
    const FeedText feed(cornersFeed(corner("Jazz Club", "s1", "c1") + "," + corner("英会話", "s2", "c2") + "," +
                                    corner("Jazz 英会話", "s3", "c3") + "," + corner("News", "s4", "c4")));
    // A plain word, a pattern that needs the UTF-16 title, and one that matches nothing.
    const QStringList keywords{QStringLiteral("英会話"), QStringLiteral("^J.z+ C"), QStringLiteral("Rock")};
    const SeriesSearchResult found = searchSeriesMatchingAny(feed, keywords);
    EXPECT_FALSE(found.error.has_value());
    EXPECT_THAT(tuples(found.rows), ::testing::ElementsAre(Row{"Jazz Club", "s1", "c1"}, Row{"英会話", "s2", "c2"},
                                                           Row{"Jazz 英会話", "s3", "c3"}));
    // With no keywords, nothing matches and no rows are listed.
    EXPECT_TRUE(searchSeriesMatchingAny(feed, {}).rows.empty());
}

// Each broken corner follows a matched one and precedes another, so only A1 may be listed.
// Whatever the break, the message must start with the same invalid-JSON text.
TEST(SeriesSearch, SyntaxErrorMidListKeepsTheRowsBefore) {
    const std::vector<std::string> brokenCorners = {
        R"({"id":1,"title":"A2" "x":1})",  // no comma
        R"({"id":1,"title":"A2",})",       // comma before the end
        R"({"id":1,"title":tru})",         // broken literals where the title is read
        R"({"id":1,"title":nul})",        R"({"id":1,"title":01})",
        R"({"id":1,"title":"A2":"x"})",  // colon after a value
    };
    for (const auto& broken : brokenCorners) {
        SCOPED_TRACE(broken);
        const std::string feed = cornersFeed(corner("A1") + "," + broken + "," + corner("A3"));
        const SeriesSearchResult found = searchSeries(FeedText(feed), QStringLiteral("A"));
        const auto failure = errorOf(found.error);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, "EJsonReaderException");
        EXPECT_TRUE(failure->message.startsWith("The feed is not valid JSON")) << failure->message.toStdString();
        EXPECT_THAT(tuples(found.rows), ::testing::ElementsAre(Row("A1", "S", "C")));
    }
}

// Empty text, an HTML page and an array cut off midway all fail as reader errors with no rows. The
// last fails because the feed ends before the array closes, even though its number elements would
// simply be passed over.
TEST(SeriesSearch, TextThatIsNotJsonFailsBeforeAnyRow) {
    for (const std::string text : {"", "<html><body>503</body></html>", "{\"corners\": [1, 2"}) {
        SCOPED_TRACE(text);
        const SeriesSearchResult found = searchSeries(FeedText(text), QStringLiteral("A"));
        const auto failure = errorOf(found.error);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, "EJsonReaderException");
        EXPECT_TRUE(found.rows.empty());
    }
}

// Reading an id whose string the parser unescapes moves the walk on past it, passing it over
// does not, and where the feed breaks right after it the two walks meet the break at different
// places: a series whose title matched ends the search as reading its ids ends it, one whose
// title did not as passing them over does. The places are the walk's own, byte for byte.
TEST(SeriesSearch, FeedBrokenRightAfterAnIdEndsWhereTheWalkEndsIt) {
    // The corner site id's string holds an escaped line break and is followed by a colon, which
    // breaks the object right after its eighth member. Its title x1 matches the keyword "x" but
    // not "A".
    const std::string brokenAfterCornerSiteId =
        cornersFeed(R"({"id":1,"title":"x1","a":0,"b":0,"c":0,"d":0,"s":"s1","c8":"c\n1":"y"},)" + corner("A2"));
    // Here the site id holds an escaped tab, and the break follows the seventh member, before the
    // corner site id can be read.
    const std::string brokenAfterSiteId =
        cornersFeed(R"({"id":1,"title":"x1","a":0,"b":0,"c":0,"d":0,"s":"s\t1":0,"c8":"c1"},)" + corner("A2"));
    const QString improper = QStringLiteral(
        "The JSON document has an improper structure: missing or superfluous commas, braces, missing keys, etc.");
    // In each feed, the case whose ids are passed over reports a later byte than the case whose
    // ids are read. The listed row shows the corner site id already unescaped to a real line
    // break.
    const struct {
        std::string feed;
        QString keyword;
        std::vector<Row> rows;
        QString message;
    } cases[] = {
        // Matched: listed with its ids, then the break.
        {brokenAfterCornerSiteId, "x", {{"x1", "s1", "c\n1"}}, "The feed is not valid JSON at byte 87: " + improper},
        {brokenAfterCornerSiteId, "A", {}, "The feed is not valid JSON at byte 93: " + improper},
        {brokenAfterSiteId, "x", {}, "The feed is not valid JSON at byte 77: " + improper},
        {brokenAfterSiteId, "A", {}, "The feed is not valid JSON at byte 91: " + improper},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.feed + " / " + c.keyword.toStdString());
        // The plain keyword and its grouped form must stop at the same byte with the same rows.
        for (const QString& keyword : {c.keyword, QStringLiteral("(?:%1)").arg(c.keyword)}) {
            const SeriesSearchResult found = searchSeries(FeedText(c.feed), keyword);
            EXPECT_EQ(errorOf(found.error), (Failure{"EJsonReaderException", c.message}));
            EXPECT_THAT(tuples(found.rows), ::testing::ElementsAreArray(c.rows));
        }
    }
}

// One SeriesIndex serves several searches in turn; repeating "bc" at the end checks that earlier
// searches leave it unchanged. Anchors apply to each title alone, so "^[ac]" lists ab and cd but
// not xbcx, whose c is mid-title.
TEST(SeriesSearch, OneIndexServesEverySearchAlike) {
    // Titles side by side in the index: "ab" then "cd" must not hold "bc".
    const SeriesIndex index(FeedText(cornersFeed(corner("ab", "s1", "c1") + "," + corner("cd", "s2", "c2") + "," +
                                                 corner("xbcx", "s3", "c3") + "," + corner("英会話", "s4", "c4"))));
    const std::pair<QStringList, std::vector<Row>> searches[] = {
        {{"bc"}, {{"xbcx", "s3", "c3"}}},
        {{"b"}, {{"ab", "s1", "c1"}, {"xbcx", "s3", "c3"}}},
        {{"会話"}, {{"英会話", "s4", "c4"}}},
        {{"^[ac]"}, {{"ab", "s1", "c1"}, {"cd", "s2", "c2"}}},
        {{"d", "会"}, {{"cd", "s2", "c2"}, {"英会話", "s4", "c4"}}},
        {{"bc"}, {{"xbcx", "s3", "c3"}}},
        {{"z"}, {}},
    };
    for (const auto& [keywords, expected] : searches) {
        SCOPED_TRACE(keywords.join(" | ").toStdString());
        const SeriesSearchResult found = searchSeriesMatchingAny(index, keywords);
        EXPECT_FALSE(found.error.has_value());
        EXPECT_THAT(tuples(found.rows), ::testing::ElementsAreArray(expected));
    }
}

// A default-constructed SeriesIndex holds no titles, so even an invalid keyword gives neither rows
// nor an error.
TEST(SeriesSearch, AnIndexOfNoFeedListsNothing) {
    const SeriesSearchResult found = searchSeries(SeriesIndex(), QStringLiteral("("));
    EXPECT_FALSE(found.error.has_value()) << "no title, so the keyword is never compiled";
    EXPECT_TRUE(found.rows.empty());
}

// Searches one FeedText several times; repeating "Al" checks that earlier searches do not alter
// the kept text. "a$" lists both titles because each ends in a.
TEST(SeriesSearch, KeptTextServesEverySearchAlike) {
    const FeedText feed(cornersFeed(corner("Alpha", "s1", "c1") + "," + corner("beta", "s2", "c2")));
    const std::pair<const char*, std::vector<Row>> searches[] = {
        {"Al", {{"Alpha", "s1", "c1"}}},
        {"be", {{"beta", "s2", "c2"}}},
        {"a$", {{"Alpha", "s1", "c1"}, {"beta", "s2", "c2"}}},
        {"Al", {{"Alpha", "s1", "c1"}}},
    };
    for (const auto& [keyword, expected] : searches) {
        const auto rows = rowsOf(searchSeries(feed, QString::fromUtf8(keyword)));
        EXPECT_THAT(tuples(rows), ::testing::ElementsAreArray(expected)) << keyword;
    }
}

}  // namespace
}  // namespace soramado
