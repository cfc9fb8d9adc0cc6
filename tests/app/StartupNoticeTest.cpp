// What the window says when it starts: missed episodes and failed background runs, each once.
#include "app/StartupNotice.h"
#include "common/AppError.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace soramado;

namespace {

// Every entry gets the same series title, so each missed entry is listed as "Morning Piano /
// <title>".
EpisodeEntry entry(const QString& id, const QString& title, EpisodeState state) {
    EpisodeEntry e;
    e.info.id = id;
    e.info.seriesTitle = "Morning Piano";
    e.info.episodeTitle = title;
    e.state = state;
    return e;
}

// Each status is known, has ended and has the same UTC start time; only the result and exit status
// vary. That time is what told() stores as the failed-run key.
BackgroundTimerStatus lastRun(const QString& result, int status) {
    BackgroundTimerStatus timer;
    timer.reach = BackgroundTimerStatus::Reach::Known;
    timer.lastRun = QDateTime(QDate(2026, 12, 17), QTime(3, 0), Qt::UTC);
    timer.lastEnded = true;
    timer.lastResult = result;
    timer.lastExitStatus = status;
    return timer;
}

}  // namespace

// The table fixes which endings count as a fault worth telling. Success, start-limit-hit and exit
// codes 1, 4 and 5 are not told; exit codes 2, 3 and 6, a signal, a timeout and an OOM kill are.
// Each failure message names the row by its result and status.
TEST(StartupNotice, OnlyARunFailedByNoEpisodesFaultIsTold) {
    struct Case {
        const char* result;
        int status;
        bool told;
    };
    const Case cases[] = {
        {"success", 0, false},   {"exit-code", 1, false}, {"exit-code", 2, true},        {"exit-code", 3, true},
        {"exit-code", 4, false}, {"exit-code", 5, false}, {"exit-code", 6, true},        {"signal", 9, true},
        {"timeout", 0, true},    {"oom-kill", 0, true},   {"start-limit-hit", 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failedByNoEpisode(lastRun(c.result, c.status)), c.told) << c.result << " " << c.status;

    // Exit code 3 alone would be told, so these two checks show that a run still going, or a
    // status without systemd, is never told.
    BackgroundTimerStatus running = lastRun("exit-code", 3);
    running.running = true;
    EXPECT_FALSE(failedByNoEpisode(running)) << "a run going on now has not ended";
    BackgroundTimerStatus noSystemd = lastRun("exit-code", 3);
    noSystemd.reach = BackgroundTimerStatus::Reach::NoSystemd;
    EXPECT_FALSE(failedByNoEpisode(noSystemd));
}

TEST(StartupNotice, TellsWhatIsNewOnceAndForgetsWhatTheLibraryNoLongerHolds) {
    const std::vector<EpisodeEntry> entries{entry("a", "Etude", EpisodeState::Missed),
                                            entry("b", "Nocturne", EpisodeState::Recorded),
                                            entry("c", "Prelude", EpisodeState::Missed)};
    const BackgroundTimerStatus failed = lastRun("exit-code", 3);

    // With an empty memory both missed entries, a and c, are told in library order. The recorded
    // entry b is left out.
    const StartupNotice first = startupNotice(entries, failed, {});
    EXPECT_EQ(first.missed, QStringList({"Morning Piano / Etude", "Morning Piano / Prelude"}));
    // The run time is shown in local time, so the expected text builds it the same way and holds
    // in any time zone.
    const QString at = QDateTime(QDate(2026, 12, 17), QTime(3, 0), Qt::UTC).toLocalTime().toString("yyyy-MM-dd HH:mm");
    EXPECT_EQ(first.text(),
              "These 2 episodes left the catalogue before they could be recorded:\n"
              "Morning Piano / Etude\nMorning Piano / Prelude\n\n"
              "The last background run (" +
                  at +
                  "): failed: no network, or the catalogue failed (exit code 3). The episodes it did "
                  "not record stay due.");
    EXPECT_EQ(first.summary(), "Episodes were missed, and a background run failed");

    // Told once: the same library and run say nothing the next time.
    const NoticeMemory told = first.told({{"gone"}, {}});
    EXPECT_EQ(told, (NoticeMemory{{"a", "c"}, "2026-12-17T03:00:00Z"}));
    // The memory now covers every missed entry and the failed run, so nothing is left to tell.
    EXPECT_TRUE(startupNotice(entries, failed, told).empty());

    // A newly missed episode, and a later failed run, are told; what was told stays untold.
    std::vector<EpisodeEntry> later = entries;
    later.push_back(entry("d", "Fugue", EpisodeState::Missed));
    BackgroundTimerStatus again = lastRun("signal", 9);
    // One day later is a different run, so it is told even though the memory already holds a
    // failed run.
    again.lastRun = again.lastRun->addDays(1);
    const StartupNotice second = startupNotice(later, again, told);
    // Only d is new; a and c were told before.
    EXPECT_EQ(second.missed, QStringList{"Morning Piano / Fugue"});
    EXPECT_TRUE(second.failedRun.endsWith("killed by signal 9")) << second.failedRun.toStdString();
    EXPECT_EQ(second.summary(), "Episodes were missed, and a background run failed");
    // second.told(told) must now hold a, c and d. A successful run with no new misses then gives
    // an empty notice.
    EXPECT_TRUE(startupNotice(later, lastRun("success", 0), second.told(told)).empty());
}

TEST(StartupNotice, TheMemoryIsKeptInItsFileAndABadFileIsReported) {
    QTemporaryDir dir;
    const QString path = noticeMemoryPath(dir.filePath("soramado/library.sqlite3"));
    EXPECT_EQ(path, dir.filePath("soramado/window-notices.txt"));
    // A file that does not exist reads as an empty memory, not as an error.
    EXPECT_EQ(readNoticeMemory(path), NoticeMemory());

    // The ids hold brackets, semicolons, commas and colons. They must come back byte for byte.
    const NoticeMemory memory{{"[radio]vod;A;r1,130;x", "https://127.0.0.1/b.m3u8"}, "2026-12-17T03:00:00Z"};
    writeNoticeMemory(path, memory);
    EXPECT_EQ(readNoticeMemory(path), memory);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each id is written in order as a "missed" line, then one "failed-run" line follows. Every
    // line ends in LF.
    EXPECT_EQ(file.readAll(),
              "missed [radio]vod;A;r1,130;x\nmissed https://127.0.0.1/b.m3u8\nfailed-run 2026-12-17T03:00:00Z\n");
    file.close();

    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A missed line with unreadable bytes must throw AppError, not give an empty or partial
    // memory.
    file.write("missed \xff\xfe\n");
    file.close();
    EXPECT_THROW(readNoticeMemory(path), AppError);

    // A folder where the file's folder should be cannot be written: it says so.
    QFile blocker(dir.filePath("blocked"));
    // A plain file named blocked sits where the folder is needed, so writing under it must throw.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(writeNoticeMemory(dir.filePath("blocked/window-notices.txt"), memory), AppError);
}
