/*
 * Checks listEpisodes, which reads the episodes array of a series feed into rows of display line,
 * title, stream URL and optional duration. Each test builds feed text, wraps it in FeedText, and
 * compares the rows, flattened to tuples, with the expected ones; rowsOf and errorOf unpack a
 * result's rows and its error. Parameterised cases cover how members are found, read and skipped.
 * A long listing checks that no episode is lost past two hundred. Error cases check that a failure
 * stops the listing but keeps the rows already built.
 */
#include "CatalogueTesting.h"
#include "catalogue/EpisodeList.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace soramado {
namespace {

using test::errorOf;
using test::Failure;
using test::rowsOf;

using Row = std::tuple<QString, QString, QString, std::optional<int32_t>>;

// Flattens rows to tuples of line, title, stream URL and duration, so one gmock matcher compares
// every field and prints a readable mismatch.
std::vector<Row> tuples(const std::vector<EpisodeRow>& rows) {
    std::vector<Row> out;
    for (const auto& row : rows) out.emplace_back(row.line, row.title, row.streamUrl, row.durationSeconds);
    return out;
}

// The episodes array follows other root members, so every case also passes over id and title at
// the root. Callers supply the commas between elements.
std::string episodesFeed(const std::string& elements) {
    return R"({"id":7,"title":"series","episodes":[)" + elements + "]}";
}

// An aa_contents_id value, quotes included. The part after its semicolon holds a start time and an
// end time joined by an underscore, fifteen minutes apart, and the cases expect a duration of 900
// seconds from it.
constexpr const char* kId15 = R"("[ra]e:1;2026-12-01T06:00:00+09:00_2026-12-01T06:15:00+09:00")";

struct ListCase {
    const char* name;
    std::string feed;
    std::vector<Row> rows;
};

// Makes gtest print the case name instead of dumping the struct's bytes.
void PrintTo(const ListCase& c, std::ostream* out) { *out << c.name; }

class EpisodeListing : public ::testing::TestWithParam<ListCase> {};

// A row's line is the title, one space, then the on-air date, even when either is empty, so an
// episode with neither still gives a line of one space. A duration appears only when
// aa_contents_id yields one.
TEST_P(EpisodeListing, GivesOneRowPerEpisodeObject) {
    const auto rows = rowsOf(listEpisodes(FeedText(GetParam().feed)));
    EXPECT_THAT(tuples(rows), ::testing::ElementsAreArray(GetParam().rows));
}

// Root member names match whatever their letter case (RootMemberCaseIsIgnored), but episode member
// names must match exactly (NamesAreExact). Test names come from each case's name field, so those
// names must stay unique valid identifiers.
INSTANTIATE_TEST_SUITE_P(
    Members, EpisodeListing,
    ::testing::Values(
        ListCase{"AllFour",
                 episodesFeed(R"({"id":1,"program_title":"T","onair_date":"D","stream_url":"U","aa_contents_id":)" +
                              std::string(kId15) + "}"),
                 {{"T D", "T", "U", 900}}},
        ListCase{"DateBeforeTitle",
                 episodesFeed(R"({"program_title":"T1","onair_date":"D1"},{"onair_date":"D2","program_title":"T2"})"),
                 {{"T1 D1", "T1", "", std::nullopt}, {"T2 D2", "T2", "", std::nullopt}}},
        ListCase{"MissingMembersReadEmpty",
                 episodesFeed(R"({"program_title":"T1"},{"onair_date":"D2"},{},{"stream_url":null})"),
                 {{"T1 ", "T1", "", std::nullopt},
                  {" D2", "", "", std::nullopt},
                  {" ", "", "", std::nullopt},
                  {" ", "", "", std::nullopt}}},
        ListCase{"DoubledMembersTakeTheLast",
                 episodesFeed(
                     R"({"program_title":"T","onair_date":"D1","onair_date":"D2","stream_url":"U1","stream_url":"U2"},)"
                     R"({"program_title":"T3","onair_date":"D3"})"),
                 {{"T D2", "T", "U2", std::nullopt}, {"T3 D3", "T3", "", std::nullopt}}},
        ListCase{"NamesAreExact",
                 episodesFeed(R"({"Program_Title":"X","program_title ":"Y","program_title":"T","ONAIR_DATE":"Z"})"),
                 {{"T ", "T", "", std::nullopt}}},
        ListCase{"EscapedNamesAreTheirText",
                 episodesFeed(R"({"program\u005ftitle":"T","onair_date":"D\u3000E"})"),
                 {{"T D\u3000E", "T", "", std::nullopt}}},
        // Containers are passed over, never gone into.
        ListCase{"ContainersArePassedOver",
                 episodesFeed(R"({"program_title":"T","extra":{"program_title":"X","onair_date":"Y"},)"
                              R"("onair_date":["Z"],"stream_url":{"stream_url":"V"},"aa_contents_id":{},"tail":"U"},)"
                              R"({"program_title":"T2","stream_url":"U2"})"),
                 {{"T ", "T", "", std::nullopt}, {"T2 ", "T2", "U2", std::nullopt}}},
        // A container where a known member's text belongs is skipped; the members after it count.
        ListCase{
            "ContainerInAKnownMemberLeavesTheRestRead",
            episodesFeed(R"({"program_title":["X"],"onair_date":"D","stream_url":"U","aa_contents_id":)" +
                         std::string(kId15) + R"(},{"onair_date":{"d":1},"stream_url":"U2","program_title":"T2"})"),
            {{" D", "", "U", 900}, {"T2 ", "T2", "U2", std::nullopt}}},
        ListCase{"NonObjectsArePassedOver",
                 episodesFeed(R"(1,"x",null,[{"program_title":"X"}],{"program_title":"T"},false)"),
                 {{"T ", "T", "", std::nullopt}}},
        ListCase{
            "DurationPerEpisode",
            episodesFeed(R"({"program_title":"A","aa_contents_id":)" + std::string(kId15) +
                         R"(},{"program_title":"B"},)"
                         R"({"program_title":"C","aa_contents_id":"x;2025-01-01T00:00:00Z_2025-01-01T01:00:00Z"})"),
            {{"A ", "A", "", 900}, {"B ", "B", "", std::nullopt}, {"C ", "C", "", 3600}}},
        ListCase{"RootMemberCaseIsIgnored", R"({"EPISODES":[{"program_title":"T"}]})", {{"T ", "T", "", std::nullopt}}},
        ListCase{"NoEpisodesArray", R"({"episode":[{"program_title":"T"}],"episodes":3})", {}},
        // The first member of the name decides, even when it is no array and a later one is.
        ListCase{"FirstEpisodesMemberNotAnArrayDecides", R"({"Episodes":null,"episodes":[{"program_title":"T"}]})", {}},
        ListCase{"EmptyEpisodes", R"({"episodes":[]})", {}}),
    [](const auto& param) { return std::string(param.param.name); });

// Builds 250 episodes whose members come in URL, title, date order, each tagged with its own
// number. Every row must then carry that same number in all three fields, so no row is dropped,
// shuffled or mixed with another past two hundred.
TEST(EpisodeList, ListsEveryEpisodePastTwoHundredWithItsOwnUrl) {
    std::string elements;
    for (int i = 0; i < 250; ++i) {
        const auto n = std::to_string(i);
        elements += std::string(i ? "," : "") + R"({"stream_url":"u)" + n + R"(","program_title":"t)" + n +
                    R"(","onair_date":"d)" + n + R"("})";
    }
    const auto rows = rowsOf(listEpisodes(FeedText(episodesFeed(elements))));
    // ASSERT rather than EXPECT, so the indexing below never runs out of range.
    ASSERT_EQ(rows.size(), 250u);
    for (int k = 0; k < 250; ++k) {
        const auto n = QString::number(k);
        EXPECT_EQ(tuples({rows[std::size_t(k)]})[0], Row("t" + n + " d" + n, "t" + n, "u" + n, std::nullopt));
    }
}

// An episode placed between two good ones, and the failure it must cause.
struct ErrorCase {
    const char* name;
    std::string secondEpisode;  // follows one good episode and precedes another
    Failure failure;
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

class EpisodeListError : public ::testing::TestWithParam<ErrorCase> {};

// Only the first episode survives. The faulty second one ends the listing, so the valid third is
// never listed, and the failure comes back together with the rows kept before it.
TEST_P(EpisodeListError, EndsTheListingKeepingTheEpisodesBefore) {
    const std::string feed = episodesFeed(R"({"program_title":"T1","onair_date":"D1"},)" + GetParam().secondEpisode +
                                          R"(,{"program_title":"T3"})");
    const EpisodeListResult listed = listEpisodes(FeedText(feed));
    EXPECT_EQ(errorOf(listed.error), GetParam().failure);
    EXPECT_THAT(tuples(listed.rows), ::testing::ElementsAre(Row("T1 D1", "T1", "", std::nullopt)));
}

// The kind and message expected when a member holds a JSON number or boolean where text is read.
const Failure kInvalidCast{"EInvalidCast", QStringLiteral("無効なクラス型キャスト")};

// A null stream URL reads as empty without error in the listing cases. A null aa_contents_id also
// reads as empty text, but then fails time parsing with nothing after the message's colon. An end
// time that is not a time and a calendar date that cannot exist fail with different kinds.
INSTANTIATE_TEST_SUITE_P(
    Values, EpisodeListError,
    ::testing::Values(ErrorCase{"NumberAsUrl", R"({"program_title":"T2","stream_url":12})", kInvalidCast},
                      ErrorCase{"TrueAsTitle", R"({"program_title":true})", kInvalidCast},
                      ErrorCase{"NumberAsContentsId", R"({"aa_contents_id":2024})", kInvalidCast},
                      ErrorCase{"BadStartTime",
                                R"({"program_title":"T2","aa_contents_id":"a;2027-01-01T06:00:00+09:00_x"})",
                                {"EDateTimeException", QStringLiteral("日付文字列が無効です: 2")}},
                      ErrorCase{"ImpossibleDate",
                                R"({"aa_contents_id":"a;2027-02-30T06:00:00+09:00_2027-02-30T06:15:00+09:00"})",
                                {"EConvertError",
                                 QStringLiteral("'2027-02-30T06:00:00+09:00' は日付または時刻ではありません")}},
                      ErrorCase{"NullContentsIdIsEmptyText",
                                R"({"aa_contents_id":null})",
                                {"EDateTimeException", QStringLiteral("日付文字列が無効です: ")}}),
    [](const auto& param) { return std::string(param.param.name); });

// The second episode lacks the colon after its member name, so the reader fails partway through
// the array. The episode before it is still returned.
TEST(EpisodeList, SyntaxErrorKeepsTheEpisodesBefore) {
    const std::string feed = episodesFeed(R"({"program_title":"T1","onair_date":"D1"},{"program_title" "T2"})");
    const EpisodeListResult listed = listEpisodes(FeedText(feed));
    const auto failure = errorOf(listed.error);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, "EJsonReaderException");
    EXPECT_THAT(tuples(listed.rows), ::testing::ElementsAre(Row("T1 D1", "T1", "", std::nullopt)));
}

}  // namespace
}  // namespace soramado
