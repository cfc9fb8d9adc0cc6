// What the library records of each episode, and which episodes a watch run still wants.

#include "LibraryTesting.h"
#include "QtPrinters.h"
#include "library/Library.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace soramado {
namespace {

using test::RawDatabase;

// Start of the fake clock that every open() library reads; expectations such as removedAt being
// kStart.addSecs(3600) and lastFailure equal to kStart are tied to it, so moving it shifts them
// all.
const QDateTime kStart(QDate(2026, 5, 1), QTime(6, 0), Qt::UTC);

// Builds the same EpisodeInfo for the same id, filled in the aggregate order id, seriesTitle,
// siteId, cornerSiteId, episodeTitle, airDate, streamUrl; only the title and stream URL vary with
// the id, and tests change one field of a copy to simulate an episode whose text changed.
EpisodeInfo episode(const QString& id) {
    return {id,
            QStringLiteral("Morning Talk"),
            QStringLiteral("4051"),
            QStringLiteral("01"),
            QStringLiteral("Episode ") + id,
            QStringLiteral("2026年5月1日(金)放送"),
            QStringLiteral("https://127.0.0.1/") + id + QStringLiteral(".m3u8")};
}

// Each test gets a fresh temporary directory holding one library file; open() can be called many
// times on it to act as successive runs sharing that file.
class LibraryTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The fake clock; tests move it with minutesPass or by assigning it, and every library from
    // open() sees the new value at its next read.
    QDateTime now = kStart;

    QString path() const { return dir.filePath(QStringLiteral("library.sqlite3")); }
    // Opens the fixture's file anew on each call, with the fake clock injected; libraries from
    // earlier calls still write to the same file.
    Library open() {
        LibraryOptions options;
        // Captures this rather than a copy of now, so the clock follows later changes; the fixture
        // must outlive each Library it opens.
        options.clock = [this] { return now; };
        return Library::open(path(), options);
    }
    // Advances the clock by 60 * minutes seconds; for example minutesPass(360) moves 06:00 UTC to
    // 12:00 UTC.
    void minutesPass(int minutes) { now = now.addSecs(60 * minutes); }
};

// A clock at 15:00:00.789 at +09:00 is 06:00:00.789 UTC; the stored first_seen drops the
// milliseconds and is written in UTC with a Z suffix.
TEST_F(LibraryTest, NotesANewEpisodeAsPendingWithTheTimeInUtc) {
    // A clock in Japan's time with milliseconds; the file holds whole UTC seconds.
    now = QDateTime(QDate(2026, 5, 1), QTime(15, 0, 0, 789), QTimeZone(9 * 3600));
    Library library = open();

    // true tells the caller the id was not yet known.
    EXPECT_TRUE(library.noteSeen(episode(QStringLiteral("4051_01"))));

    const auto entry = library.entry(QStringLiteral("4051_01"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->info.id, QStringLiteral("4051_01"));
    EXPECT_EQ(entry->info.seriesTitle, QStringLiteral("Morning Talk"));
    EXPECT_EQ(entry->info.siteId, QStringLiteral("4051"));
    EXPECT_EQ(entry->info.cornerSiteId, QStringLiteral("01"));
    EXPECT_EQ(entry->info.episodeTitle, QStringLiteral("Episode 4051_01"));
    EXPECT_EQ(entry->info.airDate, QStringLiteral("2026年5月1日(金)放送"));
    EXPECT_EQ(entry->info.streamUrl, QStringLiteral("https://127.0.0.1/4051_01.m3u8"));
    // A new row starts pending with no tries, no lastAttempt, and is due at once.
    EXPECT_EQ(entry->state, EpisodeState::Pending);
    EXPECT_EQ(entry->attempts, 0);
    EXPECT_EQ(entry->firstSeen, QDateTime(QDate(2026, 5, 1), QTime(6, 0), Qt::UTC));
    EXPECT_EQ(entry->lastAttempt, std::nullopt);
    EXPECT_TRUE(entry->isDue(now));
    // RawDatabase reads the column text straight from the file, so this checks the stored format
    // rather than what Library parses back.
    EXPECT_EQ(RawDatabase(path()).value("SELECT first_seen FROM episodes"), QStringLiteral("2026-05-01T06:00:00Z"));
}

// A second noteSeen for a known id replaces the episode text but keeps state, attempts and
// firstSeen.
TEST_F(LibraryTest, SeeingAnEpisodeAgainRefreshesItsTextAndKeepsWhatBecameOfIt) {
    Library library = open();
    library.noteSeen(episode(QStringLiteral("a")));
    library.markRecording(QStringLiteral("a"));
    library.markRecorded(QStringLiteral("a"), QStringLiteral("/music/a.m4a"), 100, 60);
    minutesPass(60);

    EpisodeInfo renamed = episode(QStringLiteral("a"));
    renamed.episodeTitle = QStringLiteral("Episode a (rebroadcast)");
    // false because the id was already known, even though the title changed.
    EXPECT_FALSE(library.noteSeen(renamed));

    const auto entry = library.entry(QStringLiteral("a"));
    EXPECT_EQ(entry->info.episodeTitle, QStringLiteral("Episode a (rebroadcast)"));
    EXPECT_EQ(entry->state, EpisodeState::Recorded);
    // One markRecording ended by markRecorded leaves attempts at 1.
    EXPECT_EQ(entry->attempts, 1);
    EXPECT_EQ(entry->firstSeen, kStart);
}

// The batch form returns how many ids were new and updates known ones in place.
TEST_F(LibraryTest, NotingASeriesAtOnceCountsOnlyTheNewEpisodes) {
    Library library = open();
    library.noteSeen(episode(QStringLiteral("a")));
    EpisodeInfo renamed = episode(QStringLiteral("a"));
    renamed.streamUrl = QStringLiteral("https://127.0.0.1/a-moved.m3u8");

    // In the same second as the first note: only the id tells new from known.
    EXPECT_EQ(library.noteSeen({renamed, episode(QStringLiteral("b")), episode(QStringLiteral("c"))}), 2);
    // Every id is now known, so 0, even with a renamed entry in the batch.
    EXPECT_EQ(library.noteSeen({renamed, episode(QStringLiteral("b"))}), 0);

    EXPECT_EQ(library.entry(QStringLiteral("a"))->info.streamUrl, QStringLiteral("https://127.0.0.1/a-moved.m3u8"));
    // Three distinct ids make three rows; repeats never add one.
    EXPECT_EQ(library.entries().size(), 3u);
}

// The duration's count() is compared with whole hours: 0 or 1 failure gives no pause, 2 gives 6
// hours, 3 gives 12, and 4 or more stay at 24.
TEST(RetryDelay, GrowsToADayAndStaysThere) {
    struct Case {
        int failures;
        int hours;
    };
    const Case cases[] = {{0, 0}, {1, 0}, {2, 6}, {3, 12}, {4, 24}, {5, 24}, {40, 24}};
    for (const Case& c : cases) EXPECT_EQ(retryDelay(c.failures).count(), c.hours) << c.failures << " failures";
}

// Each failure pauses the episode by retryDelay of the failures so far, counted from the time of
// that failure; after five failures it is still wanted.
TEST_F(LibraryTest, AFailingEpisodeWaitsLongerAfterEachFailureAndIsNeverGivenUp) {
    Library library = open();
    const QString id = QStringLiteral("a");
    library.noteSeen(episode(id));

    // After each failure: the first time it is due again, written out from the schedule.
    struct Failure {
        const char* reason;
        QDateTime failsAt;
        QDateTime dueAgainAt;
    };
    // Traced: the 1st failure at 06:00 gives no pause; the 2nd at 07:00 waits 6 hours to 13:00;
    // the 3rd at 13:00 waits 12 hours to 01:00 next day; the 4th and 5th each wait 24 hours.
    const Failure failures[] = {
        {"HTTP 404", QDateTime(QDate(2026, 5, 1), QTime(6, 0), Qt::UTC),
         QDateTime(QDate(2026, 5, 1), QTime(6, 0), Qt::UTC)},
        {"lost part", QDateTime(QDate(2026, 5, 1), QTime(7, 0), Qt::UTC),
         QDateTime(QDate(2026, 5, 1), QTime(13, 0), Qt::UTC)},
        {"not audio", QDateTime(QDate(2026, 5, 1), QTime(13, 0), Qt::UTC),
         QDateTime(QDate(2026, 5, 2), QTime(1, 0), Qt::UTC)},
        {"HTTP 500", QDateTime(QDate(2026, 5, 2), QTime(1, 0), Qt::UTC),
         QDateTime(QDate(2026, 5, 3), QTime(1, 0), Qt::UTC)},
        {"HTTP 500", QDateTime(QDate(2026, 5, 3), QTime(1, 0), Qt::UTC),
         QDateTime(QDate(2026, 5, 4), QTime(1, 0), Qt::UTC)},
    };
    int tries = 0;
    for (const Failure& f : failures) {
        // Labels any failing expectation with the try number, 1 to 5.
        SCOPED_TRACE(++tries);
        now = f.failsAt;
        // ASSERT stops the loop, since every later row assumes the episode was due when it failed.
        ASSERT_TRUE(library.wantsRecording(id));
        library.markRecording(id);
        library.markFailed(id, QString::fromUtf8(f.reason));
        // With no pause, dueAgainAt equals failsAt and there is no earlier second to check.
        if (f.dueAgainAt != f.failsAt) {
            // One second before the due time it is still not wanted, so the boundary is exact to
            // the second.
            now = f.dueAgainAt.addSecs(-1);
            EXPECT_FALSE(library.wantsRecording(id));
        }
        now = f.dueAgainAt;
        EXPECT_TRUE(library.wantsRecording(id));
    }

    const auto entry = library.entry(id);
    // After five failures the row is Failed with attempts 5 and the newest reason as lastError.
    EXPECT_EQ(entry->state, EpisodeState::Failed);
    EXPECT_EQ(entry->attempts, 5);
    EXPECT_EQ(entry->lastError, QStringLiteral("HTTP 500"));
    std::vector<QString> reasons;
    // failedTries keeps every failure in order, repeats included.
    for (const FailedTry& t : library.failedTries(id)) reasons.push_back(t.reason);
    EXPECT_EQ(reasons, (std::vector<QString>{"HTTP 404", "lost part", "not audio", "HTTP 500", "HTTP 500"}));
}

// markNotCounted ends a try without raising attempts or moving lastFailure, yet logs the try with
// counted false.
TEST_F(LibraryTest, AFailureNotTheEpisodesCountsNothingAndKeepsItsPause) {
    Library library = open();
    const QString id = QStringLiteral("a");
    library.noteSeen(episode(id));
    library.markRecording(id);
    library.markFailed(id, QStringLiteral("HTTP 404"));
    library.markRecording(id);
    library.markFailed(id, QStringLiteral("HTTP 404"));
    // Two failures at 06:00 pause the episode 6 hours, so at 12:00 it is just due again.
    minutesPass(6 * 60);
    library.markRecording(id);

    library.markNotCounted(id, QStringLiteral("No space left on device"));

    const auto entry = library.entry(id);
    EXPECT_EQ(entry->state, EpisodeState::Pending);
    EXPECT_EQ(entry->attempts, 2);
    EXPECT_EQ(entry->lastError, QStringLiteral("No space left on device"));
    // lastFailure stays at the second failure, 06:00, so any pause is still measured from there
    // and not from the uncounted try.
    EXPECT_EQ(entry->lastFailure, kStart);
    EXPECT_TRUE(library.wantsRecording(id));
    const auto tries = library.failedTries(id);
    ASSERT_EQ(tries.size(), 3u);
    // The third logged try is the uncounted one, stamped 12:00 when it ended.
    EXPECT_FALSE(tries[2].counted);
    EXPECT_EQ(tries[2].at, QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC));
}

// A Library that marks a row Recording and then goes away leaves it Recording; the next opening
// must release it, and that release never counts a try.
TEST_F(LibraryTest, RowsLeftRecordingByADeadRunAreDueAgainWithoutATry) {
    const QString id = QStringLiteral("a");
    // Each open() here is a temporary destroyed at the end of the statement; its writes stay in
    // the file.
    open().noteSeen(episode(id));
    open().noteSeen(episode(QStringLiteral("b")));
    for (int killedRun = 1; killedRun <= 4; ++killedRun) {
        // A run that marks the row and is killed before it can say how the recording ended.
        open().markRecording(id);

        Library next = open();
        EXPECT_EQ(next.entry(id)->state, EpisodeState::Recording);
        // A row left Recording is not wanted until it is released.
        EXPECT_FALSE(next.wantsRecording(id));
        // Returns how many rows it released: only a, since b was never marked Recording.
        EXPECT_EQ(next.releaseAbandoned(), 1);
        EXPECT_EQ(next.entry(id)->state, EpisodeState::Pending);
        EXPECT_TRUE(next.wantsRecording(id));
    }
    // Four killed runs still leave attempts at 0.
    EXPECT_EQ(open().entry(id)->attempts, 0);
    EXPECT_EQ(open().entry(QStringLiteral("b"))->state, EpisodeState::Pending);
}

// retryNow returns true for any known id and makes missed, skipped or paused rows due at once,
// keeping their attempts; a recorded row stays Recorded.
TEST_F(LibraryTest, RetryMakesAMissedOrSkippedEpisodeDueAtOnceAndLeavesARecordedOne) {
    Library library = open();
    for (const char* id : {"missed", "skipped", "waiting", "recorded"})
        library.noteSeen(episode(QString::fromLatin1(id)));
    library.markRecording(QStringLiteral("missed"));
    library.markFailed(QStringLiteral("missed"), QStringLiteral("HTTP 404"));
    // markMissed after a failure leaves the row not wanted.
    library.markMissed(QStringLiteral("missed"));
    library.markSkipped(QStringLiteral("skipped"), QStringLiteral("skipped on request"));
    // Three failures at the same instant pause the row 12 hours, so at now it is not due.
    for (int i = 0; i < 3; ++i) {
        library.markRecording(QStringLiteral("waiting"));
        library.markFailed(QStringLiteral("waiting"), QStringLiteral("HTTP 404"));
    }
    library.markRecording(QStringLiteral("recorded"));
    library.markRecorded(QStringLiteral("recorded"), QStringLiteral("/music/r.m4a"), 10, 5);
    EXPECT_FALSE(library.wantsRecording(QStringLiteral("missed")));
    EXPECT_FALSE(library.wantsRecording(QStringLiteral("skipped")));
    EXPECT_FALSE(library.wantsRecording(QStringLiteral("waiting")));

    for (const char* id : {"missed", "skipped", "waiting", "recorded"})
        EXPECT_TRUE(library.retryNow(QString::fromLatin1(id))) << id;
    // An unknown id gives false.
    EXPECT_FALSE(library.retryNow(QStringLiteral("nope")));

    EXPECT_TRUE(library.wantsRecording(QStringLiteral("missed")));
    EXPECT_TRUE(library.wantsRecording(QStringLiteral("skipped")));
    EXPECT_TRUE(library.wantsRecording(QStringLiteral("waiting")));
    // retryNow lifts the pause but keeps the count of tries.
    EXPECT_EQ(library.entry(QStringLiteral("waiting"))->attempts, 3);
    EXPECT_EQ(library.entry(QStringLiteral("recorded"))->state, EpisodeState::Recorded);
}

// markRemoved applies only to a Recorded row, stamps removedAt with the clock, keeps the file
// path, and takes the row out of recordedIds until the file is found again or the row is retried.
TEST_F(LibraryTest, ADeletedRecordingStaysRemovedUntilRetriedOrFoundAgain) {
    Library library = open();
    for (const char* id : {"kept", "deleted", "waiting"}) library.noteSeen(episode(QString::fromLatin1(id)));
    for (const char* id : {"kept", "deleted"}) {
        library.markRecording(QString::fromLatin1(id));
        library.markRecorded(QString::fromLatin1(id), QStringLiteral("/music/%1.m4a").arg(id), 10, 5);
    }
    minutesPass(60);

    // After minutesPass(60), removedAt is 07:00 UTC, kStart plus 3600 seconds.
    EXPECT_TRUE(library.markRemoved(QStringLiteral("deleted"), QStringLiteral("deleted by keeping")));
    // Only a recording can be removed: an episode never recorded stays as it is.
    EXPECT_FALSE(library.markRemoved(QStringLiteral("waiting"), QStringLiteral("deleted by keeping")));
    EXPECT_FALSE(library.markRemoved(QStringLiteral("nope"), QStringLiteral("deleted by keeping")));

    const auto removed = library.entry(QStringLiteral("deleted"));
    EXPECT_EQ(removed->state, EpisodeState::Removed);
    EXPECT_EQ(removed->lastError, QStringLiteral("deleted by keeping"));
    EXPECT_EQ(removed->removedAt, kStart.addSecs(3600));
    EXPECT_EQ(removed->file, QStringLiteral("/music/deleted.m4a"));
    EXPECT_FALSE(library.wantsRecording(QStringLiteral("deleted")));
    EXPECT_EQ(library.entry(QStringLiteral("waiting"))->state, EpisodeState::Pending);
    EXPECT_FALSE(library.recordedIds().contains(QStringLiteral("deleted")));

    // Its file turning up again (a folder mounted again) makes it recorded once more.
    library.noteFoundRecording(episode(QStringLiteral("deleted")), QStringLiteral("/music/deleted.m4a"), 10);
    EXPECT_EQ(library.entry(QStringLiteral("deleted"))->state, EpisodeState::Recorded);

    library.markRemoved(QStringLiteral("deleted"), QStringLiteral("its file was deleted"));
    // retryNow on a Removed row makes it wanted again.
    EXPECT_TRUE(library.retryNow(QStringLiteral("deleted")));
    EXPECT_TRUE(library.wantsRecording(QStringLiteral("deleted")));
    EXPECT_EQ(library.entry(QStringLiteral("kept"))->state, EpisodeState::Recorded);
}

// setKeeping stores one Keeping per keyword; a later call replaces the earlier one, and a Keeping
// with both parts empty deletes the keyword's row.
TEST_F(LibraryTest, KeepingIsKeptPerKeywordAndKeepingAllLeavesNoRow) {
    {
        Library library = open();
        library.setKeeping(QStringLiteral("英会話"), {3, std::nullopt});
        library.setKeeping(QStringLiteral("Jazz"), {std::nullopt, 30});
        library.setKeeping(QStringLiteral("News"), {5, 7});
        library.setKeeping(QStringLiteral("News"), {std::nullopt, 7});
        library.setKeeping(QStringLiteral("Talk"), {2, std::nullopt});
        library.setKeeping(QStringLiteral("Talk"), {});
    }
    // std::map orders the keys by QString comparison, giving Jazz, News, then the non-Latin
    // keyword.
    const std::map<QString, Library::Keeping> kept = open().keepings();
    const std::map<QString, Library::Keeping> expected = {{QStringLiteral("Jazz"), {std::nullopt, 30}},
                                                          {QStringLiteral("News"), {std::nullopt, 7}},
                                                          {QStringLiteral("英会話"), {3, std::nullopt}}};
    EXPECT_EQ(kept, expected);
    // Counts stored rows directly: Talk, set to an empty Keeping, leaves none.
    EXPECT_EQ(RawDatabase(path()).value("SELECT count(*) FROM keeping"), QStringLiteral("3"));
}

// changedSinceOpen is true only after a write to the rows since this Library opened; copyTo writes
// every row to a new file and refuses a path that exists.
TEST_F(LibraryTest, ACopyHoldsEveryRowAndOnlyWritesCountAsChanges) {
    {
        Library library = open();
        // Creating the schema on first open does not count as a change.
        EXPECT_FALSE(library.changedSinceOpen()) << "creating the file is no change of its rows";
        library.noteSeen(episode(QStringLiteral("a")));
        EXPECT_TRUE(library.changedSinceOpen());
    }
    Library library = open();
    EXPECT_FALSE(library.changedSinceOpen());
    // Reading rows does not count as a change.
    library.entries();
    library.noteSeen(episode(QStringLiteral("a")));
    EXPECT_FALSE(library.changedSinceOpen()) << "an episode seen again unchanged writes nothing";

    const QString copy = dir.filePath(QStringLiteral("copy.sqlite3"));
    library.copyTo(copy);
    Library copied = Library::open(copy);
    ASSERT_EQ(copied.entries().size(), 1u);
    EXPECT_EQ(copied.entries()[0].info.episodeTitle, QStringLiteral("Episode a"));
    // The first copyTo created the file, so this one throws.
    EXPECT_THROW(library.copyTo(copy), LibraryError) << "an existing file is never written over";
}

// A recording found on disk adds an unknown id as Recorded and turns a failed row Recorded;
// neither is wanted afterwards.
TEST_F(LibraryTest, ARecordingFoundOnDiskFillsANewLibraryAndIsNotWanted) {
    Library library = open();
    library.noteSeen(episode(QStringLiteral("failed")));
    library.markRecording(QStringLiteral("failed"));
    library.markFailed(QStringLiteral("failed"), QStringLiteral("database or disk is full"));
    // Only the fields known from a found file are set; siteId, cornerSiteId and streamUrl stay
    // empty.
    EpisodeInfo unknown{QStringLiteral("new"),    QStringLiteral("Morning Talk"), {}, {},
                        QStringLiteral("Spring"), QStringLiteral("2026-04-01"),   {}};

    library.noteFoundRecording(unknown, QStringLiteral("/music/Morning Talk/Spring (2026-04-01).m4a"), 4096);
    // Two finds for the same id in one batch: the row ends with the first listed file.
    library.noteFoundRecordings({{episode(QStringLiteral("failed")), QStringLiteral("/music/f.m4a"), 2048},
                                 {episode(QStringLiteral("failed")), QStringLiteral("/music/f (2).m4a"), 1}});

    const auto found = library.entry(QStringLiteral("new"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->state, EpisodeState::Recorded);
    EXPECT_EQ(found->info.episodeTitle, QStringLiteral("Spring"));
    EXPECT_EQ(found->file, QStringLiteral("/music/Morning Talk/Spring (2026-04-01).m4a"));
    EXPECT_EQ(found->bytes, 4096);
    EXPECT_EQ(library.entry(QStringLiteral("failed"))->file, QStringLiteral("/music/f.m4a"));
    EXPECT_FALSE(library.wantsRecording(QStringLiteral("new")));
    EXPECT_FALSE(library.wantsRecording(QStringLiteral("failed")));
    EXPECT_EQ(library.recordedIds(), (QSet<QString>{QStringLiteral("new"), QStringLiteral("failed")}));
}

// A cached id is returned only when path, size and the third number all match exactly; for each
// path a newer entry replaces the older.
TEST_F(LibraryTest, TheTagCacheAnswersOnlyForTheSameSizeAndTime) {
    Library library = open();
    library.cacheEpisodeId(QStringLiteral("/music/a.m4a"), 100, 1700000000123456789, QStringLiteral("id-a"));
    library.cacheEpisodeIds({{QStringLiteral("/music/untagged.m4a"), 5, 7, QString()},
                             {QStringLiteral("/music/moved.m4a"), 1, 2, QStringLiteral("id-old")},
                             {QStringLiteral("/music/moved.m4a"), 3, 4, QStringLiteral("id-new")}});

    EXPECT_EQ(library.cachedEpisodeId(QStringLiteral("/music/a.m4a"), 100, 1700000000123456789),
              QStringLiteral("id-a"));
    // Size off by one misses.
    EXPECT_EQ(library.cachedEpisodeId(QStringLiteral("/music/a.m4a"), 101, 1700000000123456789), std::nullopt);
    // The third number off by one misses.
    EXPECT_EQ(library.cachedEpisodeId(QStringLiteral("/music/a.m4a"), 100, 1700000000123456788), std::nullopt);
    // An empty cached id is a hit meaning the file has no id, unlike nullopt, which means not
    // cached.
    EXPECT_EQ(library.cachedEpisodeId(QStringLiteral("/music/untagged.m4a"), 5, 7), QString());
    EXPECT_EQ(library.cachedEpisodeId(QStringLiteral("/music/b.m4a"), 100, 1700000000123456789), std::nullopt);
    // The later entry for this path replaced the earlier one, so the old pair misses.
    EXPECT_EQ(library.cachedEpisodeId(QStringLiteral("/music/moved.m4a"), 1, 2), std::nullopt);
    EXPECT_EQ(library.cachedEpisodeId(QStringLiteral("/music/moved.m4a"), 3, 4), QStringLiteral("id-new"));
}

// markInterrupted returns a Recording row to Pending without counting the try: attempts stays at
// the one counted failure and the row is due at once.
TEST_F(LibraryTest, AnInterruptedRecordingGoesBackToPendingWithoutATry) {
    Library library = open();
    library.noteSeen(episode(QStringLiteral("a")));
    library.markRecording(QStringLiteral("a"));
    library.markFailed(QStringLiteral("a"), QStringLiteral("HTTP 404"));
    library.markRecording(QStringLiteral("a"));

    library.markInterrupted(QStringLiteral("a"));

    const auto entry = library.entry(QStringLiteral("a"));
    EXPECT_EQ(entry->state, EpisodeState::Pending);
    EXPECT_EQ(entry->attempts, 1);
    EXPECT_TRUE(entry->isDue(now));
}

// An interruption after markRecorded changes nothing.
TEST_F(LibraryTest, AnInterruptionDoesNotUndoAFinishedRecording) {
    Library library = open();
    library.noteSeen(episode(QStringLiteral("a")));
    library.markRecording(QStringLiteral("a"));
    library.markRecorded(QStringLiteral("a"), QStringLiteral("/music/a.m4a"), 100, 60);

    library.markInterrupted(QStringLiteral("a"));

    EXPECT_EQ(library.entry(QStringLiteral("a"))->state, EpisodeState::Recorded);
    EXPECT_EQ(library.entry(QStringLiteral("a"))->attempts, 1);
}

TEST_F(LibraryTest, ARecordingKeepsWhereWhenHowBigAndHowLong) {
    Library library = open();
    library.noteSeen(episode(QStringLiteral("a")));
    library.markRecording(QStringLiteral("a"));
    library.markFailed(QStringLiteral("a"), QStringLiteral("HTTP 404"));
    // 360 minutes after the failure at 06:00 the next try starts at 12:00, then 31 minutes pass
    // before it is recorded.
    minutesPass(360);
    library.markRecording(QStringLiteral("a"));
    minutesPass(31);

    library.markRecorded(QStringLiteral("a"), QStringLiteral("/music/Morning Talk/Episode a (2026-05-01).m4a"),
                         14680064, 1799.98);

    const auto entry = library.entry(QStringLiteral("a"));
    EXPECT_EQ(entry->state, EpisodeState::Recorded);
    EXPECT_EQ(entry->file, QStringLiteral("/music/Morning Talk/Episode a (2026-05-01).m4a"));
    EXPECT_EQ(entry->bytes, 14680064);
    EXPECT_EQ(entry->seconds, 1799.98);
    EXPECT_EQ(entry->attempts, 2);
    // lastAttempt is when the last markRecording ran, 12:00.
    EXPECT_EQ(entry->lastAttempt, QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC));
    // recordedAt is when markRecorded ran, 12:31.
    EXPECT_EQ(entry->recordedAt, QDateTime(QDate(2026, 5, 1), QTime(12, 31), Qt::UTC));
    // A success clears the earlier failure reason.
    EXPECT_EQ(entry->lastError, QString());
    EXPECT_FALSE(library.wantsRecording(QStringLiteral("a")));
}

// markSkipped takes a pending row out of the wanted set and keeps its reason in lastError.
TEST_F(LibraryTest, ASkippedEpisodeIsNotWantedAndSaysWhy) {
    Library library = open();
    library.noteSeen(episode(QStringLiteral("a")));

    library.markSkipped(QStringLiteral("a"), QStringLiteral("no stream URL"));

    EXPECT_EQ(library.entry(QStringLiteral("a"))->state, EpisodeState::Skipped);
    EXPECT_EQ(library.entry(QStringLiteral("a"))->lastError, QStringLiteral("no stream URL"));
    EXPECT_FALSE(library.wantsRecording(QStringLiteral("a")));
}

// `skip ID` from another process while the episode records: however that recording ends
// unrecorded, the skip stays, with the user's reason.
TEST_F(LibraryTest, ASkipMadeWhileTheEpisodeRecordsOutlastsTheRecordingsEnd) {
    Library library = open();
    // Each end is a captureless lambda, converted to a plain function pointer for the table.
    const struct {
        const char* name;
        void (*end)(Library&, const QString&);
    } ends[] = {
        {"Failed",
         [](Library& l, const QString& id) { l.markFailed(id, QStringLiteral("ffmpeg exited with status 1")); }},
        {"NotCounted", [](Library& l, const QString& id) { l.markNotCounted(id, QStringLiteral("no network")); }},
        {"Interrupted", [](Library& l, const QString& id) { l.markInterrupted(id); }},
    };
    for (const auto& end : ends) {
        SCOPED_TRACE(end.name);
        // Each end works on its own id, named after it, so the cases share no row.
        const QString id = QString::fromLatin1(end.name);
        library.noteSeen(episode(id));
        library.markRecording(id);
        // The skip lands while the row is Recording, before the recording ends.
        library.markSkipped(id, QStringLiteral("skipped by the user"));
        end.end(library, id);
        EXPECT_EQ(library.entry(id)->state, EpisodeState::Skipped);
        EXPECT_EQ(library.entry(id)->lastError, QStringLiteral("skipped by the user"));
        // Thirty days is past the longest retry pause of 24 hours, so a skipped row would show as
        // wanted here only if the skip had been undone.
        minutesPass(24 * 60 * 30);
        EXPECT_FALSE(library.wantsRecording(id));
    }
}

// An unknown id counts as wanted, but each mark of it throws LibraryError naming the id and the
// file, and none adds a row.
TEST_F(LibraryTest, AnEpisodeNeverSeenIsWantedButCannotBeMarked) {
    Library library = open();
    const QString expected = QStringLiteral("No episode nope in %1.").arg(path());

    EXPECT_TRUE(library.wantsRecording(QStringLiteral("nope")));
    EXPECT_EQ(library.entry(QStringLiteral("nope")), std::nullopt);
    const std::function<void()> marks[] = {
        [&] { library.markRecording(QStringLiteral("nope")); },
        [&] { library.markRecorded(QStringLiteral("nope"), QStringLiteral("/f.m4a"), 1, 1); },
        [&] { library.markFailed(QStringLiteral("nope"), QStringLiteral("x")); },
        [&] { library.markSkipped(QStringLiteral("nope"), QStringLiteral("x")); },
        [&] { library.markInterrupted(QStringLiteral("nope")); },
    };
    for (const auto& mark : marks) {
        try {
            mark();
            // Reached only when a mark returned without throwing.
            ADD_FAILURE() << "no LibraryError";
        } catch (const LibraryError& error) {
            EXPECT_EQ(error.message(), expected);
        }
    }
    // The failed marks left the file without rows.
    EXPECT_TRUE(library.entries().empty());
}

// Each state round-trips through its lowercase stored name.
TEST_F(LibraryTest, StatesReadBackUnderTheirStoredNames) {
    const std::pair<EpisodeState, const char*> names[] = {
        {EpisodeState::Pending, "pending"},   {EpisodeState::Recording, "recording"},
        {EpisodeState::Recorded, "recorded"}, {EpisodeState::Failed, "failed"},
        {EpisodeState::Skipped, "skipped"},   {EpisodeState::Missed, "missed"},
        {EpisodeState::Removed, "removed"}};
    for (const auto& [state, name] : names) {
        EXPECT_EQ(stateName(state), QString::fromLatin1(name));
        EXPECT_EQ(stateFromName(QString::fromLatin1(name)), state);
    }
    // stateFromName is case-sensitive: a capitalised name is no state.
    EXPECT_EQ(stateFromName(QStringLiteral("Recorded")), std::nullopt);
}

// history: each filter lists its rows in the order of their last event.
struct FilterCase {
    // Used as the test's name suffix and in printed parameters.
    const char* name;
    Library::Filter filter;
    // The ids the filter should list, in the expected order.
    std::vector<QString> ids;
};

// gtest prints a parameter with this, showing only its name.
void PrintTo(const FilterCase& c, std::ostream* out) { *out << c.name; }

// Runs one test body per FilterCase on a fresh fixture.
class HistoryFilter : public LibraryTest, public ::testing::WithParamInterface<FilterCase> {
protected:
    // Minute by minute: what happened to which episode.
    void fill(Library& library) {
        // All six are first seen at 06:00.
        for (const char* id : {"recorded", "failedOnce", "givenUp", "skipped", "killed", "pending"})
            library.noteSeen(episode(QString::fromLatin1(id)));
        minutesPass(1);  // 06:01
        // Three failures at 06:01 leave this row Failed.
        library.markRecording(QStringLiteral("givenUp"));
        library.markFailed(QStringLiteral("givenUp"), QStringLiteral("HTTP 404"));
        library.markRecording(QStringLiteral("givenUp"));
        library.markFailed(QStringLiteral("givenUp"), QStringLiteral("HTTP 404"));
        library.markRecording(QStringLiteral("givenUp"));
        library.markFailed(QStringLiteral("givenUp"), QStringLiteral("HTTP 404"));
        minutesPass(1);  // 06:02
        // Starts at 06:02 and is finished at 06:05 below.
        library.markRecording(QStringLiteral("recorded"));
        minutesPass(1);  // 06:03
        // Fails once at 06:03.
        library.markRecording(QStringLiteral("failedOnce"));
        library.markFailed(QStringLiteral("failedOnce"), QStringLiteral("ffmpeg exited with 1"));
        minutesPass(1);  // 06:04
        // Left Recording, as a killed run would leave it.
        library.markRecording(QStringLiteral("killed"));
        minutesPass(1);  // 06:05
        library.markRecorded(QStringLiteral("recorded"), QStringLiteral("/music/r.m4a"), 10, 5);
        // Skipped at 06:05 without ever being tried.
        library.markSkipped(QStringLiteral("skipped"), QStringLiteral("no stream URL"));
    }
};

TEST_P(HistoryFilter, ListsItsRowsByLastEvent) {
    Library library = open();
    fill(library);

    std::vector<QString> ids;
    // Collects only the ids, so the comparison checks both membership and order.
    for (const EpisodeEntry& entry : library.entries(GetParam().filter)) ids.push_back(entry.info.id);

    EXPECT_EQ(ids, GetParam().ids);
}

// Failed lists the two failed rows and Pending lists the pending row and the one left Recording;
// within those two, rows run from the earlier event to the later, and the suffix of each test's
// name is its case name.
INSTANTIATE_TEST_SUITE_P(Filters, HistoryFilter,
                         ::testing::Values(FilterCase{"All",
                                                      Library::Filter::All,
                                                      {"skipped", "pending", "givenUp", "failedOnce", "killed",
                                                       "recorded"}},
                                           FilterCase{"Failed", Library::Filter::Failed, {"givenUp", "failedOnce"}},
                                           FilterCase{"Pending", Library::Filter::Pending, {"pending", "killed"}}),
                         [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace soramado
