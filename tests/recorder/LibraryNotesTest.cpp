// A recording made outside a run (the window's own) kept in the library as a run keeps its own,
// so that no run records the episode again.
#include "RecorderFixture.h"
#include "library/Library.h"
#include "recorder/LibraryNotes.h"
#include "recorder/Recorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gmock/gmock.h>
#include <sys/stat.h>

namespace soramado::test {
namespace {

using ::testing::ElementsAre;

// Adds two helpers to the recorder fixture. One turns a fake catalogue episode into the
// EpisodeInfo the library notes. The other writes a file outside the music folder, where the
// window keeps its recordings.
class LibraryNotesTest : public RecorderFixture {
protected:
    // Copies each field the fake feed gives for an episode and its series from std::string into a
    // CatalogueEpisode, so noteOutsideRecording is handed the same info a run would see for that
    // episode.
    static CatalogueEpisode catalogueEpisode(const FakeSeries& series, const FakeEpisode& fake) {
        CatalogueEpisode episode;
        episode.info.id = QString::fromStdString(fake.contentsId);
        episode.info.seriesTitle = QString::fromStdString(series.title);
        episode.info.siteId = QString::fromStdString(series.siteId);
        episode.info.cornerSiteId = QString::fromStdString(series.cornerSiteId);
        episode.info.episodeTitle = QString::fromStdString(fake.title);
        episode.info.airDate = QString::fromStdString(fake.onairDate);
        episode.info.streamUrl = QString::fromStdString(fake.streamUrl);
        return episode;
    }

    // A file where the window saves its recordings: outside the run's target folder.
    QString windowFile(const QString& name) const {
        // The file goes under the temporary home's Window folder rather than the music folder a
        // run scans, so the test shows a file outside the run's target still counts.
        const QString folder = home_->filePath(QStringLiteral("Window"));
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Writes 4096 bytes, the size the first test sets as outcome.bytes and later expects in
        // the entry.
        file.write(QByteArray(4096, 'a'));
        return path;
    }
};

TEST_F(LibraryNotesTest, AWindowRecordingIsKeptSoThatNoRunRecordsItAgain) {
    const FakeEpisode made = episode("Jazz Night 1", "2026-12-12");
    const FakeEpisode other = episode("Jazz Night 2", "2026-12-19");
    const FakeSeries series{"Jazz: Late/Night", "SITE3", "01", {made, other}};
    catalogue->setSeries({series});
    follow({QStringLiteral("Jazz")});

    // Only Status::Recorded is kept; the second test checks that Failed, Stopped and NotStarted
    // leave the library untouched.
    RecordingOutcome outcome;
    outcome.status = RecordingOutcome::Status::Recorded;
    outcome.filePath = windowFile(QStringLiteral("Jazz Night 1.m4a"));
    outcome.bytes = 4096;
    outcome.seconds = 6.0;
    const EpisodeInfo info = catalogueEpisode(series, made).info;
    {
        // The block ends this Library before the Recorder below opens the same file.
        Library library = Library::open(libraryPath());
        EXPECT_TRUE(noteOutsideRecording(library, info, outcome));
        const std::optional<EpisodeEntry> entry = library.entry(info.id);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->state, EpisodeState::Recorded);
        EXPECT_EQ(entry->attempts, 1);
        EXPECT_EQ(entry->file, outcome.filePath);
        EXPECT_EQ(entry->bytes, 4096);
        EXPECT_EQ(entry->info.seriesTitle, "Jazz: Late/Night");
        // The next look at a folder holding the file need not read its tags.
        struct stat file {};
        // lstat reads the file itself, not a link target, and its time becomes nanoseconds since
        // the epoch: 5 s and 7 ns give 5000000007, the form cachedEpisodeId is asked with here.
        ASSERT_EQ(lstat(QFile::encodeName(outcome.filePath).constData(), &file), 0);
        EXPECT_EQ(library.cachedEpisodeId(outcome.filePath, file.st_size,
                                          qint64{file.st_mtim.tv_sec} * 1000000000 + file.st_mtim.tv_nsec),
                  info.id);
    }

    // A run over the series wants only the episode the window did not record.
    EventLog log;
    CatalogueSession catalogueSession = session();
    // The third field is the dry-run flag, as NothingTwiceTest's watch passes it, so the run only
    // plans and its wanted list is what is checked.
    const RunReport plan = Recorder(setup(), catalogueSession, log).watch({musicDir(), 1, true});
    // Of the two Jazz episodes the subscription finds, only the one with no library entry is
    // wanted.
    ASSERT_EQ(plan.wanted.size(), 1u);
    EXPECT_EQ(plan.wanted[0].info.episodeTitle, "Jazz Night 2");
}

TEST_F(LibraryNotesTest, ARecordingThatWasNotKeptLeavesTheLibraryAsItWas) {
    const FakeSeries series{"Jazz: Late/Night", "SITE3", "01", {episode("Jazz Night 1", "2026-12-12")}};
    Library library = Library::open(libraryPath());
    // Every status here has a file path and a reason set, and each must still return false and add
    // nothing.
    for (const RecordingOutcome::Status status :
         {RecordingOutcome::Status::Failed, RecordingOutcome::Status::Stopped, RecordingOutcome::Status::NotStarted}) {
        RecordingOutcome outcome;
        outcome.status = status;
        outcome.filePath = home_->filePath(QStringLiteral("Window/Jazz Night 1.m4a"));
        outcome.reason = QStringLiteral("ffmpeg exited with status 1");
        EXPECT_FALSE(noteOutsideRecording(library, catalogueEpisode(series, series.episodes[0]).info, outcome));
    }
    // Checked once after all three calls, so a row added by any one of them fails the test.
    EXPECT_TRUE(library.entries().empty());
}

}  // namespace
}  // namespace soramado::test
