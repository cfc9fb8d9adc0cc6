// A member's text is kept whole: a U+FEFF at the start of a JSON string is a character of the
// value, not a byte-order mark (found by fuzz_series_search; QString::fromUtf8 dropped it).
#include "CatalogueTesting.h"
#include "catalogue/EpisodeList.h"
#include "catalogue/SeriesSearch.h"

#include <gtest/gtest.h>

#include <vector>

namespace soramado {
namespace {

const QString kFeff(QChar(0xFEFF));
const std::string kRawFeff = "\xEF\xBB\xBF";

TEST(MemberText, SeriesKeepsALeadingFeffInTitleAndIds) {
    const auto rows = test::rowsOf(searchSeries(
        FeedText(test::cornersFeed(test::corner(kRawFeff + "T", kRawFeff + "S", R"(\ufeffC)"))), QStringLiteral("T")));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].title, kFeff + "T");
    EXPECT_EQ(rows[0].siteId, kFeff + "S");
    EXPECT_EQ(rows[0].cornerSiteId, kFeff + "C");
}

TEST(MemberText, EpisodeKeepsALeadingFeffInEveryMember) {
    const auto rows = test::rowsOf(listEpisodes(FeedText(R"({"episodes":[{"program_title":"\ufeffT","onair_date":")" +
                                                         kRawFeff + R"(D","stream_url":"\ufeffU"}]})")));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].title, kFeff + "T");
    EXPECT_EQ(rows[0].line, kFeff + "T " + kFeff + "D");
    EXPECT_EQ(rows[0].streamUrl, kFeff + "U");
}

}  // namespace
}  // namespace soramado
