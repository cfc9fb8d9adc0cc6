// What keeping deletes: which recordings of a series fall outside, and a run that deletes only
// the files it recorded itself, after its recordings, and never records them again; what a
// user deleted is not recorded again either; and no recording starts that could take the free
// space below the floor.
#include "LoopbackHls.h"
#include "RecorderFixture.h"
#include "TestFiles.h"
#include "library/Library.h"
#include "recorder/Recorder.h"
#include "recorder/RecordingKeeping.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gmock/gmock.h>

namespace soramado::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

const QDateTime kNow(QDate(2026, 12, 20), QTime(0, 0), Qt::UTC);

// A recorded episode broadcast at 06:00 JST on `day`; `id` empty: an id with no broadcast time,
// recorded at 12:00 UTC on `day`.
EpisodeEntry recordedOn(const QString& name, const QString& day, bool idHasTime = true) {
    EpisodeEntry entry;
    entry.info.id = idHasTime ? QStringLiteral("[radio]vod;%1;r1;%2T06:00:00+09:00_%2T06:30:00+09:00").arg(name, day)
                              : QStringLiteral("https://127.0.0.1/%1.m3u8").arg(name);
    entry.state = EpisodeState::Recorded;
    entry.recordedAt = QDateTime(QDate::fromString(day, Qt::ISODate), QTime(12, 0), Qt::UTC);
    entry.firstSeen = *entry.recordedAt;
    return entry;
}

std::vector<std::string> idsOf(const std::vector<EpisodeEntry>& entries) {
    std::vector<std::string> names;
    for (const EpisodeEntry& entry : entries)
        names.push_back(entry.info.id.section(u';', 1, 1).isEmpty() ? entry.info.id.section(u'/', -1).toStdString()
                                                                    : entry.info.id.section(u';', 1, 1).toStdString());
    return names;
}

struct OutsideCase {
    const char* name;
    std::vector<Library::Keeping> keepings;
    std::vector<std::string> outside;  // oldest first
};

class OutsideKeeping : public ::testing::TestWithParam<OutsideCase> {};

TEST_P(OutsideKeeping, FallsOutsideEveryKeepingOldestFirst) {
    // Out of order on purpose: the order noted is not the broadcast order.
    const std::vector<EpisodeEntry> recorded = {
        recordedOn("d", "2026-12-18"), recordedOn("a", "2026-12-01"), recordedOn("e", "2026-12-19"),
        recordedOn("b", "2026-12-08"), recordedOn("c", "2026-12-15"),
    };
    EXPECT_EQ(idsOf(outsideKeeping(recorded, GetParam().keepings, kNow)), GetParam().outside);
}

INSTANTIATE_TEST_SUITE_P(
    Keepings, OutsideKeeping,
    ::testing::Values(OutsideCase{"NewestThree", {{3, std::nullopt}}, {"a", "b"}},
                      OutsideCase{"NewestMoreThanThereAre", {{9, std::nullopt}}, {}},
                      // 06:00 JST on the 13th is 21:00 UTC on the 12th: within the last 7 days of the 20th.
                      OutsideCase{"LastSevenDays", {{std::nullopt, 7}}, {"a", "b"}},
                      OutsideCase{"LastFiveDays", {{std::nullopt, 5}}, {"a", "b", "c"}},
                      OutsideCase{"BothLimitsEitherDeletes", {{4, 5}}, {"a", "b", "c"}},
                      OutsideCase{
                          "TwoSubscriptionsTheMoreGenerousWins", {{1, std::nullopt}, {std::nullopt, 14}}, {"a"}},
                      OutsideCase{"OneKeepingAllKeepsAll", {{1, std::nullopt}, {}}, {}}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(KeepingOrder, AnIdWithoutABroadcastTimeGoesByWhenItWasRecorded) {
    const std::vector<EpisodeEntry> recorded = {recordedOn("late", "2026-12-19", false),
                                                recordedOn("early", "2026-12-10", false),
                                                recordedOn("middle", "2026-12-15")};
    EXPECT_THAT(idsOf(outsideKeeping(recorded, {{1, std::nullopt}}, kNow)), ElementsAre("early.m3u8", "middle"));
}

TEST(KeepingOf, AKeywordsOwnKeepingElseTheSettingsAndNoMatchKeepsAll) {
    KeepingRules rules;
    rules.bySubscription[QStringLiteral("英会話")] = {3, std::nullopt};
    rules.fallback = {std::nullopt, 30};
    const QStringList keywords = {QStringLiteral("英会話"), QStringLiteral("Jazz")};
    EXPECT_EQ(keepingsOf({QStringLiteral("ラジオ英会話"), "SITE1", "01"}, keywords, rules),
              (std::vector<Library::Keeping>{{3, std::nullopt}}));
    EXPECT_EQ(keepingsOf({QStringLiteral("Jazz Club"), "SITE3", "01"}, keywords, rules),
              (std::vector<Library::Keeping>{{std::nullopt, 30}}));
    EXPECT_EQ(keepingsOf({QStringLiteral("Jazz英会話"), "SITE4", "01"}, keywords, rules),
              (std::vector<Library::Keeping>{{3, std::nullopt}, {std::nullopt, 30}}));
    EXPECT_EQ(keepingsOf({QStringLiteral("News"), "SITE5", "01"}, keywords, rules),
              (std::vector<Library::Keeping>{{}}));
}

class KeepingRunTest : public RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        follow({QStringLiteral("英会話")});
    }

    RunReport watch(EventLog& log, const RecorderSetup& with) {
        CatalogueSession feeds = session();
        return Recorder(with, feeds, log).watch({musicDir(), 1, false});
    }

    RecorderSetup at(const QDateTime& now) const {
        RecorderSetup s = setup();
        s.library.clock = [now] { return now; };
        return s;
    }

    // The .m4a files under the music folder, by file name.
    std::vector<std::string> recordings() const {
        std::vector<std::string> names;
        QDirIterator it(musicDir(), {QStringLiteral("*.m4a")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) names.push_back(QFileInfo(it.next()).fileName().toStdString());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(KeepingRunTest, KeepsTheNewestNOfItsOwnRecordingsAndNeverRecordsTheOthersAgain) {
    Library::open(libraryPath()).setKeeping(QStringLiteral("英会話"), {2, std::nullopt});
    // A file the user put into the series' folder is no recording of soramado's: never deleted.
    ASSERT_TRUE(QDir().mkpath(musicDir() + "/ラジオ英会話"));
    writeBytes(musicDir() + "/ラジオ英会話/my notes.m4a", "not a recording");
    catalogue->setSeries({dailyEikaiwa(1, 3)});
    EventLog first;
    const RunReport recorded = watch(first, at(QDateTime(QDate(2026, 12, 4), QTime(0, 0), Qt::UTC)));
    EXPECT_EQ(recorded.recordings.recorded, 3);
    ASSERT_EQ(recorded.removed.size(), 1u);
    EXPECT_EQ(recorded.removed[0].why, RemovedRecording::Why::Keeping);
    EXPECT_EQ(recorded.removed[0].entry.info.episodeTitle, QStringLiteral("英会話 1"));
    EXPECT_THAT(recordings(), ElementsAre("my notes.m4a", "英会話 2 (2026-12-02).m4a", "英会話 3 (2026-12-03).m4a"));
    EXPECT_EQ(entryTitled(QStringLiteral("英会話 1"))->state, EpisodeState::Removed);
    EXPECT_EQ(entryTitled(QStringLiteral("英会話 1"))->lastError, QStringLiteral("deleted by keeping"));

    // Episode 1 is still offered: it is not recorded again. Episode 4 comes and pushes out 2.
    catalogue->setSeries({dailyEikaiwa(1, 4)});
    EventLog second;
    const RunReport next = watch(second, at(QDateTime(QDate(2026, 12, 5), QTime(0, 0), Qt::UTC)));
    EXPECT_THAT(startedLines(second), ElementsAre("started 0: 英会話 4"));
    EXPECT_THAT(recordings(), ElementsAre("my notes.m4a", "英会話 3 (2026-12-03).m4a", "英会話 4 (2026-12-04).m4a"));
    ASSERT_EQ(next.removed.size(), 1u);
    EXPECT_EQ(next.removed[0].entry.info.episodeTitle, QStringLiteral("英会話 2"));

    // A recording whose tag is not its episode's is not soramado's to delete.
    writeBytes(musicDir() + "/ラジオ英会話/英会話 3 (2026-12-03).m4a", "replaced by the user");
    catalogue->setSeries({dailyEikaiwa(1, 5)});
    EventLog third;
    watch(third, at(QDateTime(QDate(2026, 12, 6), QTime(0, 0), Qt::UTC)));
    EXPECT_THAT(recordings(), ElementsAre("my notes.m4a", "英会話 3 (2026-12-03).m4a", "英会話 4 (2026-12-04).m4a",
                                          "英会話 5 (2026-12-05).m4a"));
    EXPECT_EQ(fileBytes(musicDir() + "/ラジオ英会話/英会話 3 (2026-12-03).m4a"), "replaced by the user");
}

TEST_F(KeepingRunTest, AFileTheUserDeletedIsRemovedNotRecordedAgainUntilRetried) {
    catalogue->setSeries({dailyEikaiwa(1, 2)});
    EventLog first;
    EXPECT_EQ(watch(first, setup()).recordings.recorded, 2);
    ASSERT_TRUE(QFile::remove(musicDir() + "/ラジオ英会話/英会話 1 (2026-12-01).m4a"));

    EventLog second;
    const RunReport after = watch(second, setup());
    EXPECT_THAT(startedLines(second), IsEmpty());
    ASSERT_EQ(after.removed.size(), 1u);
    EXPECT_EQ(after.removed[0].why, RemovedRecording::Why::DeletedByUser);
    const auto removed = entryTitled(QStringLiteral("英会話 1"));
    EXPECT_EQ(removed->state, EpisodeState::Removed);
    EXPECT_EQ(removed->lastError, QStringLiteral("its file was deleted"));

    EventLog third;
    EXPECT_TRUE(watch(third, setup()).removed.empty()) << "told once";
    EXPECT_THAT(startedLines(third), IsEmpty());

    ASSERT_TRUE(Library::open(libraryPath()).retryNow(removed->info.id));
    EventLog fourth;
    watch(fourth, setup());
    EXPECT_THAT(startedLines(fourth), ElementsAre("started 0: 英会話 1"));
    EXPECT_THAT(recordings(), ElementsAre("英会話 1 (2026-12-01).m4a", "英会話 2 (2026-12-02).m4a"));
}

TEST_F(KeepingRunTest, NoRecordingStartsThatCouldTakeTheFreeSpaceBelowTheFloor) {
    // A disk of 6 MiB for the music folder: what its files take is no longer free.
    const auto freeOnDisk = [this](const QString&) -> std::optional<qint64> {
        qint64 used = 0;
        QDirIterator it(musicDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) used += QFileInfo(it.next()).size();
        return (qint64{6} << 20) - used;
    };
    catalogue->setSeries({dailyEikaiwa(1, 3)});
    RecorderSetup s = setup();
    s.disk.freeBytes = freeOnDisk;
    // Each 6 s episode is expected to take 6 s at 192 kbit/s, 144000 bytes: the first fits on
    // the empty disk exactly, and none after it.
    s.disk.minFreeBytes = (qint64{6} << 20) - 144000;

    EventLog log;
    const RunReport low = watch(log, s);
    EXPECT_EQ(low.recordings.recorded, 1);
    EXPECT_EQ(low.recordings.heldForSpace, 2);
    ASSERT_TRUE(low.recordings.diskLow);
    const qint64 first = QFileInfo(musicDir() + "/ラジオ英会話/英会話 1 (2026-12-01).m4a").size();
    ASSERT_GT(first, 0);
    EXPECT_EQ(low.recordings.diskLow->freeBytes, (qint64{6} << 20) - first);
    EXPECT_EQ(low.recordings.diskLow->neededBytes, 144000);
    EXPECT_EQ(low.recordings.diskLow->floorBytes, (qint64{6} << 20) - 144000);
    const std::vector<std::string> lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "disk low"), 1) << "said once per run";
    // Held back, they spent no try and are due; should they leave, the library says why.
    for (const char* title : {"英会話 2", "英会話 3"}) {
        const auto entry = entryTitled(QString::fromUtf8(title));
        EXPECT_EQ(entry->state, EpisodeState::Pending) << title;
        EXPECT_EQ(entry->attempts, 0) << title;
        const auto tries = Library::open(libraryPath()).failedTries(entry->info.id);
        ASSERT_EQ(tries.size(), 1u) << title;
        EXPECT_FALSE(tries[0].counted);
        EXPECT_EQ(tries[0].reason, QStringLiteral("disk low: %1 bytes free, %2 needed, min-free %3")
                                       .arg((qint64{6} << 20) - first)
                                       .arg(144000)
                                       .arg((qint64{6} << 20) - 144000))
            << title;
    }

    // Room for one recording beside another: keeping the newest one lets a daily run record
    // the next and then delete the one before it.
    Library::open(libraryPath()).setKeeping(QStringLiteral("英会話"), {1, std::nullopt});
    s.disk.minFreeBytes = (qint64{6} << 20) - 144000 - first - first / 2;
    for (int run = 0; run < 2; ++run) {
        EventLog daily;
        const RunReport report = watch(daily, s);
        EXPECT_EQ(report.recordings.recorded, 1) << run;
        EXPECT_GE(freeOnDisk(musicDir()), s.disk.minFreeBytes) << run;
    }
    EXPECT_THAT(recordings(), ElementsAre("英会話 3 (2026-12-03).m4a"));
    EXPECT_EQ(entryTitled(QStringLiteral("英会話 1"))->state, EpisodeState::Removed);
    EXPECT_EQ(entryTitled(QStringLiteral("英会話 2"))->state, EpisodeState::Removed);
}

}  // namespace
}  // namespace soramado::test
