// The made-up catalogue read back with the app's own search and episode list.
#include "catalogue/EpisodeList.h"
#include "catalogue/SeriesSearch.h"
#include "common/FeedText.h"
#include "democatalogue/ApiRoutes.h"
#include "democatalogue/BroadcastTime.h"
#include "democatalogue/DemoCatalogue.h"
#include "democatalogue/DemoClips.h"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace soramado::demo {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Tuesday 15 December 2026, 12:34:56 in Japan.
const Seconds kNow = sys_days{2026y / 12 / 15} + 3h + 34min + 56s;
// Base for stream addresses: each episode's stream URL is expected to be this, then the clip name,
// then /index.m3u8.
const std::string kStreams = "http://127.0.0.1:8080";

std::string utf8(const QString& text) { return text.toStdString(); }

TEST(DemoCatalogue, TheSearchListsEverySeriesWithItsIds) {
    const DemoCatalogue catalogue(kNow, kStreams);
    // The search runs over the new-arrivals feed with the query ".", and the test expects it to
    // return every demo series in catalogue order.
    const SeriesSearchResult found = searchSeries(FeedText(catalogue.newArrivalsJson()), QStringLiteral("."));
    ASSERT_FALSE(found.error) << found.error->what();
    const std::vector<SeriesRow>& rows = found.rows;

    ASSERT_GE(rows.size(), 30u);
    ASSERT_EQ(rows.size(), catalogue.series().size());
    std::set<std::pair<std::string, std::string>> ids;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const DemoSeries& series = catalogue.series()[k];
        EXPECT_EQ(utf8(rows[k].title), series.title);
        EXPECT_EQ(utf8(rows[k].siteId), series.siteId);
        EXPECT_EQ(utf8(rows[k].cornerSiteId), series.cornerSiteId);
        ids.emplace(series.siteId, series.cornerSiteId);
    }
    // Equal sizes mean no two series share a site and corner id pair.
    EXPECT_EQ(ids.size(), rows.size()) << "every series must be reachable by its own ids";
}

TEST(DemoCatalogue, CornerMembersStandInTheOrderTheSearchReads) {
    const DemoCatalogue catalogue(kNow, kStreams);
    // The exact member order of each corner object, so any extra, missing or reordered key fails
    // the test.
    const std::vector<std::string> expected{"id",         "title",      "radio_broadcast", "corner_name",
                                            "onair_date", "started_at", "series_site_id",  "corner_site_id"};
    simdjson::ondemand::parser parser;
    const simdjson::padded_string text(catalogue.newArrivalsJson());
    auto document = parser.iterate(text);
    std::size_t corners = 0;
    // Starting at the largest value lets the first corner pass the newest-first check.
    Seconds previous = Seconds::max();
    for (auto corner : document["corners"].get_array()) {
        std::vector<std::string> keys;
        for (auto field : corner.get_object()) {
            keys.emplace_back(std::string_view(field.unescaped_key().value()));
            if (keys.back() == "id") {
                EXPECT_EQ(field.value().type().value(), simdjson::ondemand::json_type::number);
            }
        }
        EXPECT_EQ(keys, expected);
        // Corners are matched to series by position, so the feed must list corners in the same
        // order as series().
        const Seconds latest = catalogue.series()[corners].episodes.front().start;
        EXPECT_LE(latest, previous) << "new arrivals come newest first";
        previous = latest;
        ++corners;
    }
    EXPECT_EQ(corners, catalogue.series().size());
}

TEST(DemoCatalogue, EveryEpisodeListsWithItsClipLengthAndHasAired) {
    const DemoCatalogue catalogue(kNow, kStreams);
    std::set<std::string> clipsUsed;
    for (const DemoSeries& series : catalogue.series()) {
        SCOPED_TRACE(series.title);
        const auto feed = catalogue.seriesJson(series.siteId, series.cornerSiteId);
        ASSERT_TRUE(feed);
        const EpisodeListResult listed = listEpisodes(FeedText(*feed));
        ASSERT_FALSE(listed.error) << listed.error->what();
        const std::vector<EpisodeRow>& rows = listed.rows;
        // Each feed, parsed by the app's listEpisodes, yields one row per episode in catalogue
        // order. Each row carries the programme title with the Japanese broadcast date, the clip's
        // stream URL and the clip's length.
        ASSERT_GE(rows.size(), 3u);
        ASSERT_EQ(rows.size(), series.episodes.size());
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const DemoEpisode& episode = series.episodes[k];
            EXPECT_EQ(utf8(rows[k].line), episode.programTitle + " " + japaneseDate(episode.start, "放送"));
            EXPECT_EQ(utf8(rows[k].streamUrl), kStreams + "/" + episode.clip + "/index.m3u8");
            EXPECT_EQ(rows[k].durationSeconds, episode.seconds) << DemoCatalogue::aaContentsId(series, episode);
            // Every episode has ended by kNow and started within the last eight weeks, and starts
            // fall strictly, newest first.
            EXPECT_LE(episode.start + seconds{episode.seconds}, kNow);
            EXPECT_GT(episode.start, kNow - weeks{8}) << "dates stay current";
            if (k > 0) {
                EXPECT_LT(episode.start, series.episodes[k - 1].start);
            }
            clipsUsed.insert(episode.clip);
        }
    }
    // Equal sizes mean every clip in demoClips() serves at least one episode.
    EXPECT_EQ(clipsUsed.size(), demoClips().size());
}

struct DateCase {
    Seconds instant;
    const char* iso;
    const char* japanese;
};

TEST(DemoCatalogue, DatesAreWrittenInJapanTime) {
    // Instants are UTC and Japan is nine hours ahead. So 31 December 15:00 becomes 1 January 2027
    // 00:00, 03:05 becomes 午後0:05, and 5 December 22:20:07 becomes 6 December 07:20:07, whose
    // seconds the Japanese form drops.
    const std::vector<DateCase> cases{
        {sys_days{2026y / 12 / 14} + 12h, "2026-12-14T21:00:00+09:00", "2026年12月14日(月)午後9:00放送"},
        {sys_days{2026y / 12 / 31} + 15h, "2027-01-01T00:00:00+09:00", "2027年1月1日(金)午前0:00放送"},
        {sys_days{2026y / 12 / 15} + 3h + 5min, "2026-12-15T12:05:00+09:00", "2026年12月15日(火)午後0:05放送"},
        {sys_days{2026y / 12 / 5} + 22h + 20min + 7s, "2026-12-06T07:20:07+09:00", "2026年12月6日(日)午前7:20放送"},
    };
    for (const DateCase& c : cases) {
        EXPECT_EQ(isoJst(c.instant), c.iso);
        EXPECT_EQ(japaneseDate(c.instant, "放送"), c.japanese);
    }
}

// Escapes every byte as %XX, letters and digits too, so a route that matches it must decode the
// query value. Four bytes hold the three characters and the terminating NUL.
std::string percentEncoded(const std::string& text) {
    std::string out;
    for (const unsigned char c : text) {
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", c);
        out += escaped;
    }
    return out;
}

struct RouteCase {
    std::string target;
    int status;
    const char* bodyHas;
};

TEST(DemoApi, AnswersTheTwoFeedsAndNothingElse) {
    const DemoCatalogue catalogue(kNow, kStreams);
    // at(3) throws unless the catalogue has at least four series.
    const DemoSeries& series = catalogue.series().at(3);
    const std::string seriesPath(kSeriesPath);
    // The series feed answers with its two ids in either order or percent-encoded. A wrong or
    // missing id gives 404 "no series", and any other path, including one with ../, gives 404 "not
    // found".
    const std::vector<RouteCase> cases{
        {std::string(kNewArrivalsPath), 200, "\"corners\":["},
        {seriesPath + "?site_id=" + series.siteId + "&corner_site_id=" + series.cornerSiteId, 200, "\"episodes\":["},
        {seriesPath + "?corner_site_id=" + series.cornerSiteId + "&site_id=" + series.siteId, 200, "\"episodes\":["},
        {seriesPath + "?site_id=" + percentEncoded(series.siteId) + "&corner_site_id=" + series.cornerSiteId, 200,
         "\"episodes\":["},
        {seriesPath + "?site_id=" + series.siteId + "&corner_site_id=99", 404, "no series"},
        {seriesPath + "?site_id=" + series.siteId, 404, "no series"},
        {seriesPath, 404, "no series"},
        {"/radio-api/app/v1/web/ondemand/corners", 404, "not found"},
        {"/../etc/passwd", 404, "not found"},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.target);
        const ApiAnswer answer = answerApiGet(catalogue, c.target);
        EXPECT_EQ(answer.status, c.status);
        // Each answer's body must contain the case's text, which tells the two kinds of 404 apart.
        EXPECT_NE(answer.body.find(c.bodyHas), std::string::npos) << answer.body;
    }
}

}  // namespace
}  // namespace soramado::demo
