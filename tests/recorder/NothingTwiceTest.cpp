// Nothing recorded twice, nothing lost: an episode the catalogue lists again under a new id is
// not recorded again; every run that changed the library leaves a backup beside it, and a
// damaged library is set aside and restored from the newest good backup, the recordings' tags
// filling in what the backup lacks.
#include "RecorderFixture.h"
#include "TestFiles.h"
#include "library/Library.h"
#include "library/LibraryError.h"
#include "recorder/LibraryBackups.h"
#include "recorder/Recorder.h"

#include <QDir>
#include <QFileInfo>
#include <gmock/gmock.h>

namespace soramado::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class NothingTwiceTest : public RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        follow({QStringLiteral("英会話")});
    }

    RunReport watch(EventLog& log, int day, bool dryRun = false) {
        RecorderSetup s = setup();
        const QDateTime now(QDate(2026, 12, day), QTime(0, 0), Qt::UTC);
        s.library.clock = [now] { return now; };
        CatalogueSession feeds = session();
        return Recorder(s, feeds, log).watch({musicDir(), 1, dryRun});
    }

    std::vector<std::string> backupNames() const {
        std::vector<std::string> names;
        for (const QString& backup : libraryBackups(libraryPath()))
            names.push_back(QFileInfo(backup).fileName().toStdString());
        return names;
    }

    static FakeEpisode withId(const std::string& title, const std::string& id) {
        FakeEpisode made = episode(title, "2026-12-01");
        made.contentsId = id;
        return made;
    }
};

TEST_F(NothingTwiceTest, AnEpisodeRepublishedUnderANewIdIsNotRecordedAgain) {
    const std::string start = "2026-12-01T06:00:00+09:00_2026-12-01T06:00:06+09:00";
    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {withId("英会話 1", "[radio]vod;e1;r1;" + start)}}});
    EventLog first;
    ASSERT_EQ(watch(first, 2).recordings.recorded, 1);

    // The same broadcast under a new id, written in another offset; beside it a new episode of
    // the same title broadcast a week later, which is another episode.
    catalogue->setSeries({{"ラジオ英会話",
                           "SITE1",
                           "01",
                           {withId("英会話 1", "[radio]vod;e1;r2;2026-11-30T21:00:00Z_2026-11-30T21:00:06Z"),
                            withId("英会話 1", "[radio]vod;e8;r1;2026-12-08T06:00:00+09:00_2026-12-08T06:00:06+09:00"),
                            withId("英会話 0", "[radio]vod;e0;r2;" + start)}}});
    EventLog second;
    const RunReport report = watch(second, 9);
    ASSERT_EQ(report.republished.size(), 1u);
    EXPECT_EQ(report.republished[0].originalId, QString::fromStdString("[radio]vod;e1;r1;" + start));
    EXPECT_THAT(startedLines(second), ElementsAre("started 0: 英会話 0", "started 0: 英会話 1"));
    EXPECT_EQ(report.recordings.recorded, 2);
    const auto republished = Library::open(libraryPath())
                                 .entry(QStringLiteral("[radio]vod;e1;r2;2026-11-30T21:00:00Z_2026-11-30T21:00:06Z"));
    ASSERT_TRUE(republished);
    EXPECT_EQ(republished->state, EpisodeState::Skipped);
    EXPECT_EQ(republished->lastError,
              QString::fromStdString("republished; recorded before as [radio]vod;e1;r1;" + start));

    EventLog third;
    EXPECT_TRUE(watch(third, 10).republished.empty()) << "told once";
    EXPECT_THAT(startedLines(third), IsEmpty());
}

TEST_F(NothingTwiceTest, ARunThatChangedTheLibraryLeavesABackupAndTheNewestThreeStay) {
    for (int day = 1; day <= 5; ++day) {
        catalogue->setSeries({dailyEikaiwa(1, day)});
        EventLog log;
        ASSERT_EQ(watch(log, day + 1).recordings.recorded, 1) << day;
    }
    EXPECT_THAT(backupNames(),
                ElementsAre("library.sqlite3.backup-20261206T000000Z", "library.sqlite3.backup-20261205T000000Z",
                            "library.sqlite3.backup-20261204T000000Z"));
    EXPECT_EQ(Library::open(libraryBackups(libraryPath()).front()).entries().size(), 5u)
        << "the newest backup holds the last run";

    // A run that changed nothing leaves none.
    EventLog quiet;
    watch(quiet, 7);
    EXPECT_EQ(backupNames().front(), "library.sqlite3.backup-20261206T000000Z");
}

TEST_F(NothingTwiceTest, ADamagedLibraryIsRestoredFromTheNewestGoodBackupAndNothingIsRecordedTwice) {
    catalogue->setSeries({dailyEikaiwa(1, 2)});
    EventLog first;
    ASSERT_EQ(watch(first, 3).recordings.recorded, 2);
    catalogue->setSeries({dailyEikaiwa(1, 3)});
    EventLog second;
    ASSERT_EQ(watch(second, 4).recordings.recorded, 1);
    ASSERT_EQ(backupNames().size(), 2u);

    // The library's header is overwritten, and the newest backup is cut short: the older one,
    // which does not know episode 3, is the good one.
    QByteArray damaged = fileBytes(libraryPath());
    damaged.replace(0, 16, QByteArray(16, 'x'));
    writeBytes(libraryPath(), damaged);
    const QString newest = libraryBackups(libraryPath()).front();
    writeBytes(newest, fileBytes(newest).left(1000));

    EventLog reader;
    EXPECT_THROW(watch(reader, 5, true), LibraryError) << "a dry run only reads: it restores nothing";
    EXPECT_EQ(fileBytes(libraryPath()), damaged);

    EventLog restoring;
    const RunReport report = watch(restoring, 5);
    const std::vector<std::string> lines = restoring.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "library restored from library.sqlite3.backup-20261203T000000Z"),
              1);
    EXPECT_THAT(startedLines(restoring), IsEmpty()) << "every recording is known again";
    EXPECT_EQ(report.recordings.recorded, 0);
    EXPECT_EQ(fileBytes(libraryPath() + ".damaged-20261205T000000Z"), damaged);
    for (const char* title : {"英会話 1", "英会話 2", "英会話 3"})
        EXPECT_EQ(entryTitled(QString::fromUtf8(title))->state, EpisodeState::Recorded) << title;
}

}  // namespace
}  // namespace soramado::test
