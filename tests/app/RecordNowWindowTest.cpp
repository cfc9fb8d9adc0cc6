// "Record now" in the Recordings window: a watch run of the followed series in the window's
// process, with real ffmpeg recording a loopback stream, a row of progress per recording, and
// a stop that leaves the episode due.
#include "CatalogueServer.h"
#include "LoopbackHls.h"
#include "ProcessTable.h"
#include "WindowFixture.h"
#include "app/RecordingsWindow.h"
#include "library/Library.h"
#include "library/Subscriptions.h"

#include <QDirIterator>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace soramado;
using namespace soramado::test;

namespace {

// Library key under which both run tests look up the single episode the catalogue serves; its air
// window runs from 21:00:00 to 21:00:06 on 2026-12-14.
constexpr char kEpisodeId[] = "[radio]vod;Evening Tone;r1,130;2026-12-14T21:00:00+09:00_2026-12-14T21:00:06+09:00";

}  // namespace

// Each test gets its own loopback HLS stream, a catalogue server whose one episode points at that
// stream, and links to the system's ffmpeg and ffprobe in ffmpegDir, so a run records with the
// real tools against local data only.
class RecordNowWindow : public WindowFixture {
protected:
    LoopbackHls stream{6, 2};
    CatalogueServer api;

    void SetUp() override {
        // The catalogue's one episode plays this test's own loopback playlist, so every segment a
        // recording fetches is served, and counted, by `stream`.
        api.setOneEpisode(stream.playlistUrl().toStdString(), 6);
        useCatalogue(api);
        // ASSERT_TRUE in SetUp ends the test before its body if either link cannot be made, for
        // example when the tool is not in /usr/bin.
        for (const char* tool : {"ffmpeg", "ffprobe"})
            ASSERT_TRUE(QFile::link(QStringLiteral("/usr/bin/") + tool, ffmpegDir.filePath(tool)));
    }

    // A failing ASSERT_TRUE here returns from this helper only; the calling test goes on and its
    // own checks then fail.
    void openRecordings() {
        showWindow();
        window->showRecordings();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window->recordingsWindow()));
    }

    // Looks the widget up by object name among the Recordings window's children; when none is
    // found it records a non-fatal failure naming the widget and returns nullptr.
    template <typename W>
    W* part(const QString& name) {
        W* widget = window->recordingsWindow()->findChild<W*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    QString runStatus() { return part<QLabel>("RunStatus")->text(); }
    // The run counts as over once Record now is enabled again; the first test checks that the
    // button is disabled while a run is going, which is what makes this a usable end signal. The
    // default wait is 60 seconds.
    bool runEnds(int seconds = 60) {
        return QTest::qWaitFor([&] { return part<QPushButton>("RecordNowButton")->isEnabled(); }, seconds * 1000);
    }
    // Walks musicDir recursively for .m4a files, hidden ones included, so every recording file
    // written anywhere under it is counted.
    QStringList recordingsOnDisk() {
        QStringList found;
        QDirIterator it(musicDir(), {"*.m4a"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) found << it.next();
        return found;
    }
    // Column 2 holds the episode title and column 0 the state as shown; "(no row)" comes back when
    // no title matches, so a wait for a state keeps waiting until the row itself appears.
    QString shownState(const QString& episode) {
        QAbstractItemModel* model = part<QTableView>("RecordingsTable")->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 2).data().toString() == episode) return model->index(row, 0).data().toString();
        return "(no row)";
    }
};

// Follows one series, presses Record now, and checks the running status, the finished row and bar,
// the file on disk, the table and the stored library entry.
TEST_F(RecordNowWindow, RecordsTheFollowedSeriesWithARowOfProgressWhileTheWindowStaysFree) {
    Subscriptions(subscriptionsPath()).add("Evening Tone");
    openRecordings();

    // The window's own thread keeps turning while the run fetches and records.
    int ticks = 0;
    // A 20 ms timer on the test's thread counts how often the event loop turns while the run is
    // going.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    QElapsedTimer clock;
    clock.start();
    part<QPushButton>("RecordNowButton")->click();
    // These three checks come straight after click(), so the status text and both buttons must
    // already be set before the click returns.
    EXPECT_EQ(runStatus(), "Recording the followed series\u2026");
    EXPECT_FALSE(part<QPushButton>("RecordNowButton")->isEnabled());
    EXPECT_TRUE(part<QPushButton>("StopRunButton")->isEnabled());
    ASSERT_TRUE(runEnds()) << runStatus().toStdString();
    const qint64 took = clock.elapsed();
    // At one tick per 20 ms a free thread ticks took/20 times; more than a third of that is
    // required. Worked: a 6000 ms run gives 300 possible ticks and needs more than 100.
    EXPECT_GT(ticks, took / 20 / 3) << "ticks " << ticks << " in " << took << " ms";

    // The summary counts successes and failures over the whole run.
    EXPECT_EQ(runStatus(), "1 recorded, 0 failed.");
    const QStringList files = recordingsOnDisk();
    ASSERT_EQ(files.size(), 1) << files.join(", ").toStdString();
    // The row ends with the absolute path of the single file found on disk, so the text and the
    // file must agree.
    EXPECT_EQ(part<QLabel>("RunRow0")->text(),
              "Recorded Evening Tone: Evening Tone: 440/Hz (2026-12-14) to " + files.first());
    EXPECT_EQ(part<QProgressBar>("RunBar0")->text(), "done");
    EXPECT_FALSE(part<QPushButton>("StopRunButton")->isEnabled());
    // The table follows the library the run wrote.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownState("Evening Tone: 440/Hz") == "recorded"; }, 10000))
        << shownState("Evening Tone: 440/Hz").toStdString();
    // Reads the library from disk on its own, apart from the window, to check what the run stored
    // under the episode's id.
    const auto entry = Library::open(libraryPath()).entry(kEpisodeId);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->state, EpisodeState::Recorded);
    EXPECT_EQ(entry->file, files.first());
}

TEST_F(RecordNowWindow, StopEndsTheRunLeavesNoFileNorFfmpegAndTheEpisodeStaysDue) {
    // Switched to the endless playlist before the run starts, so the recording is still going when
    // Stop is clicked.
    stream.endlessPlaylist();
    Subscriptions(subscriptionsPath()).add("Evening Tone");
    openRecordings();
    part<QPushButton>("RecordNowButton")->click();
    // findChild is called directly rather than through part(), which would log a failure on every
    // poll before the row exists; two segment requests show ffmpeg is really fetching before Stop.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto* row = window->recordingsWindow()->findChild<QLabel*>("RunRow0");
            return row != nullptr && stream.segmentRequests() >= 2;
        },
        30000));
    // While recording, the row shows series, episode and air date with no outcome prefix.
    EXPECT_EQ(part<QLabel>("RunRow0")->text(), "Evening Tone: Evening Tone: 440/Hz (2026-12-14)");

    part<QPushButton>("StopRunButton")->click();
    // Stopping must end the run within 20 seconds.
    ASSERT_TRUE(runEnds(20)) << runStatus().toStdString();
    EXPECT_TRUE(runStatus().endsWith("0 recorded, 0 failed, stopped: the rest is due at the next run."))
        << runStatus().toStdString();
    EXPECT_EQ(part<QLabel>("RunRow0")->text(),
              "Stopped: Evening Tone: Evening Tone: 440/Hz (2026-12-14); due again at the next run");
    // A stopped recording leaves no .m4a file behind.
    EXPECT_TRUE(recordingsOnDisk().isEmpty()) << recordingsOnDisk().join(", ").toStdString();
    // No process whose command line mentions the playlist URL is left, so ffmpeg was ended and not
    // left running.
    EXPECT_TRUE(processesMentioning(stream.playlistUrl().toUtf8()).isEmpty());
    const auto entry = Library::open(libraryPath()).entry(kEpisodeId);
    ASSERT_TRUE(entry);
    // Pending with zero attempts: a stop is not counted as a failed try, so the episode is
    // recorded at the next run.
    EXPECT_EQ(entry->state, EpisodeState::Pending);
    EXPECT_EQ(entry->attempts, 0);
}

// With nothing followed, the run ends at once without fetching from the catalogue.
TEST_F(RecordNowWindow, WithNothingFollowedItSaysWhereToFollowASeries) {
    openRecordings();
    part<QPushButton>("RecordNowButton")->click();
    ASSERT_TRUE(runEnds(20));
    EXPECT_EQ(runStatus(), "No series followed yet: follow one from the series list's menu first.");
    // No request reached the catalogue server at all.
    EXPECT_TRUE(api.requests().empty());
}
