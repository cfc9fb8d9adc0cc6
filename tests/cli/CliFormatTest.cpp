// The pure parts of the command line: where a recording is filed, how progress reads, how
// durations and air days are written.
#include "cli/CatalogueQueries.h"
#include "cli/EpisodeFiling.h"
#include "cli/ProgressBoard.h"

#include <gtest/gtest.h>

#include <sstream>

namespace soramado::cli {
namespace {

using namespace std::chrono_literals;

TEST(EpisodeTargetTest, FoldersAndNamesFollowTheWindowsFileNameRules) {
    struct Case {
        const char* name;
        QString series;
        QString title;
        QString day;
        QString directory;
        QString fileName;
    };
    const Case cases[] = {
        {"Plain", "ラジオ英会話", "第10回", "2026-12-14", "/m/ラジオ英会話", "第10回 (2026-12-14).m4a"},
        {"Forbidden", "A/B: C?", "x*y|z", "2026-01-02", "/m/A_B_ C_", "x_y_z (2026-01-02).m4a"},
        {"NoDay", "S", "T", "", "/m/S", "T.m4a"},
        {"DotsCannotClimb", "..", "..", "", "/m/__", "__.m4a"},
        {"LeadingDashStaysInside", "-rf", "-y", "", "/m/-rf", "-y.m4a"},
        {"SeriesWithoutTitle", "", "T", "", "/m/SITE_01", "T.m4a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CatalogueEpisode episode;
        episode.info.seriesTitle = c.series;
        episode.info.siteId = "SITE";
        episode.info.cornerSiteId = "01";
        episode.info.episodeTitle = c.title;
        episode.airDay = c.day;
        const EpisodeTarget target = episodeTarget("/m", episode);
        EXPECT_EQ(target.directory, c.directory);
        EXPECT_EQ(target.fileName, c.fileName);
    }
}

TEST(EpisodeTargetTest, TagsCarryTitleSeriesDayAndId) {
    CatalogueEpisode episode;
    episode.info.id = "[radio]vod;X;r1;2026-12-14T06:00:00+09:00_2026-12-14T06:15:00+09:00";
    episode.info.seriesTitle = "ラジオ英会話";
    episode.info.episodeTitle = "第10回";
    episode.airDay = "2026-12-14";
    const QList<QPair<QString, QString>> expected{
        {"title", "第10回"}, {"album", "ラジオ英会話"}, {"date", "2026-12-14"}, {"episode_id", episode.info.id}};
    EXPECT_EQ(episodeTags(episode), expected);
}

TEST(ProgressTextTest, ReadsPercentElapsedSpeedAndEta) {
    struct Case {
        const char* name;
        std::optional<int> duration;
        double recorded;
        std::chrono::seconds elapsed;
        double speed;
        QString text;
    };
    const Case cases[] = {
        {"Halfway", 900, 450.0, 30s, 15.0, "50% 0:00:30 15.0x ETA 0:00:30"},
        {"NoSpeedYet", 900, 0.0, 0s, 0.0, "0% 0:00:00"},
        {"UnknownLength", std::nullopt, 12.0, 75s, 1.0, "0:01:15 1.0x"},
        {"PastTheEnd", 60, 61.0, 3700s, 2.0, "100% 1:01:40 2.0x ETA 0:00:00"},
        {"SlowerThanRealTime", 3600, 0.0, 10s, 0.5, "0% 0:00:10 0.5x ETA 2:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(progressText(c.duration, c.recorded, c.elapsed, c.speed), c.text);
    }
}

TEST(ProgressBoardTest, PlainLinesComeAtMostEveryPeriodAndQuietWritesNothing) {
    auto now = std::chrono::steady_clock::time_point{};
    auto clock = [&] { return now; };
    std::ostringstream plain;
    std::ostringstream quiet;
    ProgressBoard plainBoard(plain, ProgressBoard::Mode::Plain, 10s, clock);
    ProgressBoard quietBoard(quiet, ProgressBoard::Mode::Quiet, 10s, clock);
    for (ProgressBoard* board : {&plainBoard, &quietBoard}) {
        now = {};
        board->start(0, "第10回", 900);
        for (int second = 1; second <= 25; ++second) {
            now = std::chrono::steady_clock::time_point{} + std::chrono::seconds(second);
            board->update(0, second * 10.0, 10.0);
        }
        board->finish(0, "recorded: /m/x.m4a");
    }
    EXPECT_EQ(plain.str(),
              "第10回: 11% 0:00:10 10.0x ETA 0:01:20\n"
              "第10回: 22% 0:00:20 10.0x ETA 0:01:10\n"
              "recorded: /m/x.m4a\n");
    EXPECT_EQ(quiet.str(), "");
}

TEST(ProgressBoardTest, TerminalRedrawsOneLine) {
    std::ostringstream out;
    auto now = std::chrono::steady_clock::time_point{};
    ProgressBoard board(out, ProgressBoard::Mode::Terminal, 10s, [&] { return now; });
    board.start(0, "A", 100);
    now += 2s;
    board.update(0, 50.0, 25.0);
    board.finish(0, "recorded: A");
    EXPECT_EQ(out.str(), "\r\033[KA 50% 0:00:02 25.0x ETA 0:00:02\r\033[Krecorded: A\n");
}

TEST(CatalogueQueriesTest, DurationsAndAirDays) {
    EXPECT_EQ(formatDuration(0), "0:00:00");
    EXPECT_EQ(formatDuration(3725), "1:02:05");
    EXPECT_EQ(formatDuration(36000), "10:00:00");
    EXPECT_EQ(airDayOf("[radio]vod;T;r1;2026-12-14T06:00:00+09:00_2026-12-14T06:15:00+09:00"), "2026-12-14");
    EXPECT_EQ(airDayOf("no times here"), "");
    EXPECT_EQ(airDayOf(""), "");
}

}  // namespace
}  // namespace soramado::cli
