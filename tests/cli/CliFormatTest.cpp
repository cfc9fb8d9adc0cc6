// The pure parts of the command line: where a recording is filed, how progress reads, how
// durations and air days are written.
#include "cli/CatalogueQueries.h"
#include "cli/ProgressBoard.h"
#include "cli/TerminalWidth.h"
#include "session/EpisodeFiling.h"

#include <gtest/gtest.h>

#include <sstream>

namespace soramado::cli {
namespace {

using namespace std::chrono_literals;

// episodeTarget files a recording under the root "/m" in a folder named by the series, with the
// file name "title (day).m4a". Each forbidden character becomes '_': "A/B: C?" turns into "A_B_
// C_". ".." becomes "__", so the path cannot climb out of the root. Without a day, the parentheses
// are dropped.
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
        // siteId and cornerSiteId are fixed so that the SeriesWithoutTitle case falls back to the
        // folder "SITE_01".
        episode.info.siteId = "SITE";
        episode.info.cornerSiteId = "01";
        episode.info.episodeTitle = c.title;
        episode.airDay = c.day;
        const EpisodeTarget target = episodeTarget("/m", episode);
        EXPECT_EQ(target.directory, c.directory);
        EXPECT_EQ(target.fileName, c.fileName);
    }
}

TEST(EpisodeTargetTest, TagsCarryTitleSeriesAsAlbumAndArtistDayAndId) {
    CatalogueEpisode episode;
    episode.info.id = "[radio]vod;X;r1;2026-12-14T06:00:00+09:00_2026-12-14T06:15:00+09:00";
    episode.info.seriesTitle = "ラジオ英会話";
    episode.info.episodeTitle = "第10回";
    episode.airDay = "2026-12-14";
    // Comparing a list of pairs checks the order of the tags too: the series fills album, artist
    // and album_artist, and the id is kept whole.
    const QList<QPair<QString, QString>> expected{{"title", "第10回"},        {"album", "ラジオ英会話"},
                                                  {"artist", "ラジオ英会話"}, {"album_artist", "ラジオ英会話"},
                                                  {"date", "2026-12-14"},     {"episode_id", episode.info.id}};
    EXPECT_EQ(episodeTags(episode), expected);
}

// In Halfway, 450 of 900 s gives 50%, and the 450 s left at 15x gives an ETA of 30 s. In
// SlowerThanRealTime, 3600 s at 0.5x gives 7200 s, shown as 2:00:00. PastTheEnd is capped at 100%
// with an ETA of zero. Without a speed, the speed and ETA are left out; without a duration, the
// percentage and ETA are left out.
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
    // The clock lambda reads now by reference, so the loop below moves the boards' time by hand.
    auto now = std::chrono::steady_clock::time_point{};
    auto clock = [&] { return now; };
    std::ostringstream plain;
    std::ostringstream quiet;
    ProgressBoard plainBoard(plain, ProgressBoard::Mode::Plain, 10s, clock);
    ProgressBoard quietBoard(quiet, ProgressBoard::Mode::Quiet, 10s, clock);
    for (ProgressBoard* board : {&plainBoard, &quietBoard}) {
        // The clock is reset so that both boards see the same sequence from time zero.
        now = {};
        board->start(0, "第10回", 900);
        for (int second = 1; second <= 25; ++second) {
            now = std::chrono::steady_clock::time_point{} + std::chrono::seconds(second);
            board->update(0, second * 10.0, 10.0);
        }
        board->finish(0, "recorded: /m/x.m4a");
    }
    // With a 10 s period, lines come only at seconds 10 and 20. At 10 s, 100/900 is 11% and the
    // 800 s left at 10x gives 0:01:20. The update at 25 s is only 5 s after the last line, so it
    // is not written. The finish line always is.
    EXPECT_EQ(plain.str(),
              "第10回: 11% 0:00:10 10.0x ETA 0:01:20\n"
              "第10回: 22% 0:00:20 10.0x ETA 0:01:10\n"
              "recorded: /m/x.m4a\n");
    EXPECT_EQ(quiet.str(), "");
}

// Terminal mode redraws a block with one line per recording. "\r\033[J" clears a one-line block,
// and "\033[1A" moves up once more for each extra line.
TEST(ProgressBoardTest, TerminalShowsOneLinePerRecordingCutToItsWidthInColumns) {
    std::ostringstream out;
    auto now = std::chrono::steady_clock::time_point{};
    // The columns lambda is read on each redraw, so changing columns takes effect at the next
    // update.
    int columns = 40;
    ProgressBoard board(
        out, ProgressBoard::Mode::Terminal, 10s, [&] { return now; }, [&] { return columns; });
    board.start(0, "ラジオ英会話 第10回 まいにちの復習", 900);
    // The escape character comes out as the text "<0x1B>" and is never written raw to the
    // terminal.
    board.start(1, "Jazz\x1b[2J", 100);
    now += 30s;
    board.update(0, 450.0, 15.0);
    board.update(1, 50.0, 25.0);
    columns = 80;  // the terminal was made wider
    board.update(0, 450.0, 15.0);
    board.finish(0, "recorded: /m/x.m4a");

    // At 40 columns a line may take 39: the title gives way, two columns per kana and kanji,
    // and ends in an ellipsis. At 80 it fits whole.
    const std::string jazz40 = "Jazz<0x1… 50% 0:00:30 25.0x ETA 0:00:02";
    const std::string jazz = "Jazz<0x1B>[2J 50% 0:00:30 25.0x ETA 0:00:02";
    // The first draw has only recording 0, since recording 1 has not reported progress yet. The
    // block's last line has no newline, so the next redraw starts on it. finish writes its line
    // above the block, and the remaining recording is redrawn below it.
    EXPECT_EQ(out.str(),
              "ラジオ英… 50% 0:00:30 15.0x ETA 0:00:30"
              "\r\033[J"
              "ラジオ英… 50% 0:00:30 15.0x ETA 0:00:30\n" +
                  jazz40 +
                  "\r\033[1A\033[J"
                  "ラジオ英会話 第10回 まいにちの復習 50% 0:00:30 15.0x ETA 0:00:30\n" +
                  jazz +
                  "\r\033[1A\033[J"
                  "recorded: /m/x.m4a\n" +
                  jazz);
}

TEST(ProgressBoardTest, ColumnsCountWideCharactersTwice) {
    struct Case {
        const char* name;
        QString text;
        int columns;
        int width;
        QString fitted;
    };
    const Case cases[] = {
        {"Ascii", "Late Jazz Club", 10, 14, "Late Jazz…"},
        {"Kana", "まいにち中国語", 9, 14, "まいにち…"},
        {"WideEdge", "英会話", 4, 6, "英…"},
        {"Fullwidth", "ＡＢＣ", 6, 6, "ＡＢＣ"},
        {"Combining", "e\u0301te\u0301", 3, 3, "e\u0301te\u0301"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(displayWidth(c.text), c.width);
        EXPECT_EQ(fitToColumns(c.text, c.columns), c.fitted);
    }
    // The counts are passed in the order recorded, failed, skipped, missed.
    EXPECT_EQ(watchSummary(2, 1, 0, 3), "watch: 2 recorded, 1 failed, 0 skipped, 3 missed");
}

// The hours are not padded: 3725 s is 1 h 2 min 5 s, and 36000 s is "10:00:00".
TEST(CatalogueQueriesTest, Durations) {
    EXPECT_EQ(formatDuration(0), "0:00:00");
    EXPECT_EQ(formatDuration(3725), "1:02:05");
    EXPECT_EQ(formatDuration(36000), "10:00:00");
}

}  // namespace
}  // namespace soramado::cli
