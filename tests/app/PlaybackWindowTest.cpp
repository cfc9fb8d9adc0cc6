// Starting an episode from the window in each mode, "Stop" and the countdown.
#include "ArgvDumpRun.h"
#include "CatalogueServer.h"
#include "CliProcess.h"
#include "ListClicks.h"
#include "LoopbackHls.h"
#include "NextBox.h"
#include "OtherSchemeAddresses.h"
#include "ProcessTable.h"
#include "StubVlcDirectory.h"
#include "WindowFixture.h"
#include "app/ActivityIndicator.h"
#include "app/QtMessageSink.h"
#include "playback/VlcPlayer.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>

#include <functional>
#include <vector>

using namespace soramado;
using namespace soramado::test;

namespace {

// Recordings land in the working directory: each test gets one of its own.
class WorkingDirectory {
public:
    // Saves the process's current directory before switching to `path`, so the destructor can put
    // it back. The window writes recordings relative to the working directory, so each test points
    // it at its own `work` folder.
    explicit WorkingDirectory(const QString& path) : previous_(QDir::currentPath()) { QDir::setCurrent(path); }
    // Runs on scope exit, including when an ASSERT leaves the test body early, so the next test
    // does not inherit this test's folder as the place its recordings land.
    ~WorkingDirectory() { QDir::setCurrent(previous_); }

private:
    QString previous_;
};

// Keeps what the desktop would have been told.
class RecordingEnds : public RecordingNotifier {
public:
    // Appends a copy of each end in the order the window reports them; the tests read them back as
    // ends[0], ends[1] to match the first and second recording.
    void recordingEnded(const RecordingEnd& end) override { ends.push_back(end); }
    // The other notifications are accepted and dropped: only recording ends are checked here.
    void episodesMissed(const QStringList&) override {}
    void attention(const NotificationText&) override {}
    void alertsRaised(const QStringList&) override {}
    std::vector<RecordingEnd> ends;
};

// One row to put in front of the window. `line` is the text shown in ListBox1, while `title`,
// `url` and `duration` go to the state vectors at the same index as that row.
struct Episode {
    QString line, title, url;
    std::optional<std::int32_t> duration;
};

}  // namespace

// Adds helpers that stage episodes straight into the window and its state, without a search, and
// that wait for the asynchronous recording and message paths.
class PlaybackWindow : public WindowFixture {
protected:
    // Records how the program linked in as ffmpeg or ffplay was started: its arguments, whether
    // stdin was /dev/null, and its working directory. Tests read it after the run.
    ArgvDumpRun dump;

    // ffmpeg and ffplay are the stand-in that writes out how it was started.
    void useArgvDumpAsTools() {
        // Both names are links to the same program, so whichever mode runs, `dump` sees its
        // arguments. QFile::link fails if the name already exists, so this can be called only once
        // per fixture.
        for (const char* name : {"ffmpeg", "ffplay"})
            ASSERT_TRUE(QFile::link(ArgvDumpRun::program(), ffmpegDir.filePath(name)));
    }

    // The window is shown before rows are added, because doubleClickRow clicks through the
    // window's handle and needs an exposed window.
    void showWithEpisodes(const std::vector<Episode>& episodes, std::int32_t lastDuration) {
        makeWindow();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        for (const auto& e : episodes) {
            // Row i of ListBox1 and index i of each state vector must describe the same episode.
            // Adding a row without the three pushes, or in another order, would start the wrong
            // title or URL.
            control<QListWidget>("ListBox1")->addItem(e.line);
            state.EpisodeTitles.push_back(e.title);
            state.EpisodeUrls.push_back(e.url);
            state.EpisodeDurations.push_back(e.duration);
        }
        // Set separately from the rows. The tests pass the last episode's length, for example 1800
        // when row B is 1800 s.
        state.DurationSeconds = lastDuration;
    }

    // Label9 reads "Start" while a recording runs and is emptied when it ends. Events are
    // processed on each poll so the end, delivered from the recording's side, can reach the label.
    // The wait gives up after 60 s.
    void waitUntilRecordingEnds() {
        EXPECT_TRUE(waitFor(
            [&] {
                QCoreApplication::processEvents();
                return control<QLabel>("Label9")->text().isEmpty();
            },
            std::chrono::seconds(60)));
    }

    // ffmpegs reading `stream` (its address names a port of its own), as seen from outside.
    static int ffmpegsRunning(const LoopbackHls& stream) {
        // Counts processes whose command line contains this stream's playlist URL. Each
        // LoopbackHls listens on its own port, so ffmpegs started by other tests or streams are
        // not counted.
        return int(processesMentioning(stream.playlistUrl().toUtf8()).size());
    }
    // Starts the rows in Record mode and waits until their ffmpegs are held at `stream`'s
    // stalled segment.
    void recordHeldAt(const LoopbackHls& stream, const std::vector<int>& rows) {
        // Record mode, chosen before the clicks so that every row starts an ffmpeg.
        control<QRadioButton>("RadioButton3")->click();
        for (const int row : rows) doubleClickRow(control<QListWidget>("ListBox1"), row);
        // Waits for both conditions: `count` processes exist, and the server has answered more
        // segment requests than there are processes. With rows {0, 1} that means two ffmpegs and
        // at least three requests.
        const int count = int(rows.size());
        ASSERT_TRUE(waitFor([&] { return ffmpegsRunning(stream) == count && stream.segmentRequests() > count; },
                            std::chrono::seconds(30)));
    }
    // Returns a marker instead of an empty array when the file cannot be opened. A failed
    // comparison then shows "(missing)" rather than looking like an empty file.
    QByteArray workFile(const QString& name) const {
        QFile file(work.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    // Error reports from a recording thread arrive as events, so the wait processes them. It stops
    // at the first message and gives up after 10 s.
    void waitForAMessage() {
        EXPECT_TRUE(waitFor(
            [&] {
                QCoreApplication::processEvents();
                return !messages.messages.isEmpty();
            },
            std::chrono::seconds(10)));
    }
};

// Checks the window's argument list, how the output is really written, and that a recording with
// no audio is reported and leaves nothing behind.
TEST_F(PlaybackWindow, RecordRunsFfmpegHiddenAndClearsTheIndicatorsWhenItEnds) {
    useArgvDumpAsTools();
    // The title holds a quote, a colon and a slash, and the URL holds %20. The expected file name
    // replaces each of `"`, `:` and `/` with `_`, keeping spaces: `A "live": 1/2` becomes `A
    // _live__ 1_2.m4a`. The URL is passed on unchanged.
    showWithEpisodes({{"A 1日", "A \"live\": 1/2", "http://127.0.0.1:9/a%20b.m3u8", 1200}}, 1200);
    // Entered after the window is shown and before the click, so the recording starts inside
    // `work`.
    WorkingDirectory cwd(work.path());
    // Hidden entries are included, so any temporary folder or partial file left behind would show
    // up as a difference at the end.
    const QStringList before = QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    control<QRadioButton>("RadioButton3")->click();
    doubleClickRow(control<QListWidget>("ListBox1"), 0);

    // Set synchronously by the double-click, before any process has run.
    EXPECT_EQ(state.CurrentTitle, "A \"live\": 1/2");
    const QStringList expected{"-y",
                               "-http_seekable",
                               "0",
                               "-rw_timeout",
                               "30000000",
                               "-protocol_whitelist",
                               "http,https,tcp,tls,crypto",
                               "-i",
                               "http://127.0.0.1:9/a%20b.m3u8",
                               "-loglevel",
                               "level+info",
                               "-nostats",
                               "-vn",
                               "-bsf",
                               "aac_adtstoasc",
                               "-acodec",
                               "copy",
                               "-metadata",
                               "title=A \"live\": 1/2",
                               "A _live__ 1_2.m4a"};
    // RecordArgs holds the window's planned line. Only its last element, the output name, differs
    // from what ffmpeg actually receives.
    EXPECT_EQ(state.RecordArgs, expected);
    waitUntilRecordingEnds();
    // The same line, with a file in a private folder of the working directory as the output,
    // reached through the folder's descriptor.
    const QStringList args = dump.args();
    ASSERT_EQ(args.size(), expected.size());
    // Everything but the output name must match the planned line argument for argument.
    EXPECT_EQ(args.mid(0, args.size() - 1), expected.mid(0, expected.size() - 1));
    EXPECT_TRUE(QRegularExpression("^/proc/self/fd/[0-9]+/recording\\.m4a$").match(args.last()).hasMatch())
        << args.last().toStdString();
    // stdin is /dev/null, so ffmpeg cannot wait on or read the test's input.
    EXPECT_TRUE(dump.stdinWasDevNull());
    // Compared as canonical paths because `work` may be reached through a symlink.
    EXPECT_EQ(QFileInfo(dump.workingDirectory()).canonicalFilePath(), QFileInfo(work.path()).canonicalFilePath());
    EXPECT_FALSE(control<ActivityIndicator>("ActivityIndicator1")->animate());
    EXPECT_FALSE(control<ActivityIndicator>("ActivityIndicator1")->isVisible());
    EXPECT_FALSE(window->timer()->isActive());
    // The stand-in writes no sound: the end is reported and nothing is left behind.
    EXPECT_EQ(messages.messages, QStringList{"Recording \"A \"live\": 1/2\" failed: the file holds no audio"});
    // The same listing as before the run: the private folder and its recording.m4a were removed.
    EXPECT_EQ(QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

TEST_F(PlaybackWindow, FfmpegThatCannotStartShowsExecErrorAndLeavesTheIndicatorsOn) {
    useArgvDumpAsTools();
    showWithEpisodes({{"A", "A", "http://127.0.0.1:9/a.m3u8", 60}}, 60);
    // With the ffmpeg link gone, the start itself fails.
    QFile::remove(ffmpegDir.filePath("ffmpeg"));
    control<QRadioButton>("RadioButton3")->click();
    doubleClickRow(control<QListWidget>("ListBox1"), 0);

    // "exec error" arrives asynchronously, hence the wait. Label9 keeps "Start" and the indicator
    // keeps animating: the test pins that a failed start leaves these on.
    waitForAMessage();
    EXPECT_EQ(messages.messages, QStringList{"exec error"});
    EXPECT_EQ(control<QLabel>("Label9")->text(), "Start");
    EXPECT_TRUE(control<ActivityIndicator>("ActivityIndicator1")->animate());
    EXPECT_TRUE(control<ActivityIndicator>("ActivityIndicator1")->isVisible());
}

TEST_F(PlaybackWindow, FfplayRunsWithTheStreamAndTheHandlerWaitsForIt) {
    useArgvDumpAsTools();
    showWithEpisodes({{"A", "A", "http://127.0.0.1:9/a.m3u8", 60}, {"B", "B", "http://127.0.0.1:9/b.m3u8", 90}}, 90);
    // RadioButton2 is the ffplay mode; the double-click handler runs ffplay and returns only when
    // it has ended.
    control<QRadioButton>("RadioButton2")->click();
    doubleClickRow(control<QListWidget>("ListBox1"), 1);
    // The handler has returned, so ffplay has already ended.
    EXPECT_EQ(dump.args(), (QStringList{"-loglevel", "error", "-rw_timeout", "30000000", "-protocol_whitelist",
                                        "http,https,tcp,tls,crypto", "http://127.0.0.1:9/b.m3u8"}));
    // The countdown label takes row 1's own length, 90, even though nothing counts it down in this
    // mode.
    EXPECT_EQ(control<QLabel>("Label2")->text(), "90");
    // No timer and no player object: ffplay has already ended when the handler returns.
    EXPECT_FALSE(window->timer()->isActive());
    EXPECT_FALSE(state.CurrentPlayer);

    // No wait is needed here, unlike in Record mode: the handler waits for ffplay, so the exec
    // error is already reported when the click returns.
    QFile::remove(ffmpegDir.filePath("ffplay"));
    doubleClickRow(control<QListWidget>("ListBox1"), 0);
    EXPECT_EQ(messages.messages, QStringList{"exec error"});
}

TEST_F(PlaybackWindow, VlcPlaysOneStreamAtATimeAndStopEndsIt) {
    // vlcDir points the window at the stub library, whose `calls()` lists each libvlc function it
    // was asked for.
    StubVlcDirectory stub(StubVlcDirectory::Library::Whole, true);
    vlcDir = stub.path();
    showWithEpisodes({{"A", "A", "http://127.0.0.1:9/a.m3u8", 3000}, {"B", "B", "http://127.0.0.1:9/b.m3u8", 1800}},
                     1800);
    auto* list = control<QListWidget>("ListBox1");

    doubleClickRow(list, 0);
    ASSERT_TRUE(state.CurrentPlayer && state.CurrentPlayer->hasPlayer());
    EXPECT_TRUE(window->timer()->isActive());
    // Each episode counts down from its own length.
    EXPECT_EQ(control<QLabel>("Label2")->text(), "3000");
    EXPECT_EQ(control<QProgressBar>("ProgressBar1")->maximum(), 3000);

    doubleClickRow(list, 1);
    EXPECT_EQ(control<QLabel>("Label2")->text(), "1800");
    const QStringList calls = stub.calls();
    // The stop of the first stream's player, as the stub logs it; it must come before the second
    // libvlc instance is created.
    const qsizetype firstStop = calls.indexOf("libvlc_media_player_stop P3");
    const qsizetype secondNew = calls.lastIndexOf(QRegularExpression("^libvlc_new .*"));
    ASSERT_GE(firstStop, 0) << "the first stream is stopped before the second starts";
    EXPECT_LT(firstStop, secondNew);
    // One play per double-click, so switching rows starts the second stream without replaying the
    // first.
    EXPECT_EQ(calls.filter("libvlc_media_player_play").size(), 2);

    // Button2 is Stop. It ends the second stream, bringing the stop count to two: one from
    // switching rows, one from Stop.
    control<QPushButton>("Button2")->click();
    EXPECT_FALSE(window->timer()->isActive());
    EXPECT_FALSE(state.CurrentPlayer);
    EXPECT_EQ(stub.calls().filter("libvlc_media_player_stop").size(), 2);
    // CurrentPlayer is already cleared, so a second Stop makes no libvlc call.
    control<QPushButton>("Button2")->click();  // again: harmless
    EXPECT_EQ(stub.calls().filter("libvlc_media_player_stop").size(), 2);
    EXPECT_TRUE(messages.messages.isEmpty() && messages.errors.isEmpty());
}

TEST_F(PlaybackWindow, StopBeforeAnyStartOnlySwitchesTheTimerOff) {
    showWithEpisodes({}, 0);
    // Started by hand with nothing playing; Stop must still switch it off and report no error.
    window->timer()->start();
    control<QPushButton>("Button2")->click();
    EXPECT_FALSE(window->timer()->isActive());
    EXPECT_TRUE(messages.errors.isEmpty());
}

TEST_F(PlaybackWindow, VlcWithoutAPlayerStartsNoCountdown) {
    StubVlcDirectory stub(StubVlcDirectory::Library::Whole, true);
    // The stub fails at player creation. The window keeps a CurrentPlayer without a player, starts
    // no countdown, and leaves Stop enabled.
    stub.failStep("player");
    vlcDir = stub.path();
    showWithEpisodes({{"A", "A", "http://127.0.0.1:9/a.m3u8", 60}}, 60);
    doubleClickRow(control<QListWidget>("ListBox1"), 0);
    EXPECT_FALSE(window->timer()->isActive());
    EXPECT_TRUE(state.CurrentPlayer && !state.CurrentPlayer->hasPlayer());
    EXPECT_TRUE(control<QPushButton>("Button2")->isEnabled());
}

TEST_F(PlaybackWindow, CountdownTicksWriteTheClockAndStopAfterZero) {
    showWithEpisodes({}, 0);
    auto* label2 = control<QLabel>("Label2");
    auto* bar = control<QProgressBar>("ProgressBar1");
    // 3726 s is 1 h 2 min 6 s; one tick makes it 3725, that is 1 h 2 min 5 s, shown in Label6,
    // Label4 and Label5.
    setCaption(label2, "3726");
    window->timer()->start();
    // Called directly, so exactly one tick runs with no waiting.
    window->Timer1Timer();
    EXPECT_EQ(label2->text(), "3725");
    EXPECT_EQ(control<QLabel>("Label6")->text(), "1");
    EXPECT_EQ(control<QLabel>("Label4")->text(), "2");
    EXPECT_EQ(control<QLabel>("Label5")->text(), "5");

    // From 0 a tick goes to -1. Label5 shows -1, the hour and minute labels are emptied, the timer
    // stops, and the bar is filled to its maximum.
    setCaption(label2, "0");
    window->Timer1Timer();
    EXPECT_EQ(label2->text(), "-1");
    EXPECT_EQ(control<QLabel>("Label5")->text(), "-1");
    EXPECT_TRUE(control<QLabel>("Label4")->text().isEmpty());
    EXPECT_TRUE(control<QLabel>("Label6")->text().isEmpty());
    EXPECT_FALSE(window->timer()->isActive());
    EXPECT_EQ(bar->value(), bar->maximum());

    // A caption that is not a number ends the tick through the error report.
    setCaption(label2, "Label2");
    // A 1 ms interval so the first tick comes quickly once the event loop runs.
    window->timer()->setInterval(1);
    window->timer()->start();
    // A loaded machine may take a while to deliver the first tick; wait for it, not a fixed time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !messages.errors.isEmpty(); }, 5000));
    // Stopped at once: every further tick would add another error.
    window->timer()->stop();
    ASSERT_FALSE(messages.errors.isEmpty());
    // first() because more than one tick may have reported before the stop.
    EXPECT_EQ(messages.errors.first(), QStringLiteral("'Label2' は整数ではありません"));
}

// A listed episode recorded in the window with real ffmpeg: the file on disk, and the library's,
// as a run's own recording is: the history shows it, no run records it again, and the file
// carries its episode_id.
class ListedEpisodeRecording : public PlaybackWindow {
protected:
    LoopbackHls stream{4, 2};
    CatalogueServer api;

    void SetUp() override {
        // The catalogue lists a single episode played from this stream; 4 is the length that
        // Label2 later shows.
        api.setOneEpisode(stream.playlistUrl().toStdString(), 4);
        useCatalogue(api);
        // Real ffmpeg, so the recording on disk carries audio and tags.
        ASSERT_TRUE(QFile::link("/usr/bin/ffmpeg", ffmpegDir.filePath("ffmpeg")));
    }

    // Search, series, Record, episode: as a person does it.
    void recordTheEpisode() {
        // Unlike showWithEpisodes, the rows come from the catalogue through a search.
        showWindow();
        // Local to this helper but alive until waitUntilRecordingEnds returns, so the whole
        // recording runs inside `work`.
        WorkingDirectory cwd(work.path());
        search("Tone");
        doubleClickRow(control<QListWidget>("ListBox2"), 0);
        ASSERT_EQ(control<QListWidget>("ListBox1")->count(), 1);
        EXPECT_EQ(control<QLabel>("Label2")->text(), "4");
        control<QRadioButton>("RadioButton3")->click();
        doubleClickRow(control<QListWidget>("ListBox1"), 0);
        // "Start" shows while ffmpeg runs; the wait after it covers the recording and the library
        // write that precedes its end.
        EXPECT_EQ(control<QLabel>("Label9")->text(), "Start");
        // The library is written before the end reaches the window.
        waitUntilRecordingEnds();
    }

    // The CLI runs with the same home and the same catalogue server and CA file as the window, so
    // it reads the library the window wrote.
    CliRun cli(const QStringList& arguments) {
        return runCli(home.path(), arguments,
                      {{"SORAMADO_API_BASE_URL", QString::fromStdString(apiBaseUrl)},
                       {"SORAMADO_CA_FILE", QString::fromStdString(caFile)}});
    }

    // The id the catalogue's episode is given, expected both in the history and in the file's
    // tags.
    static constexpr char kEpisodeId[] =
        "[radio]vod;Evening Tone;r1,130;2026-12-14T21:00:00+09:00_2026-12-14T21:00:04+09:00";
};

TEST_F(ListedEpisodeRecording, SearchSeriesEpisodeRecordFileOnDisk) {
    recordTheEpisode();
    // The title `Evening Tone: 440/Hz` becomes `Evening Tone_ 440_Hz.m4a`, with `:` and `/`
    // replaced.
    const QFileInfo recording(work.filePath("Evening Tone_ 440_Hz.m4a"));
    EXPECT_TRUE(recording.isFile()) << QDir(work.path()).entryList().join(", ").toStdString();
    // More than 1000 bytes, so the file holds more than an empty container.
    EXPECT_GT(recording.size(), 1000);
    EXPECT_GE(stream.segmentRequests(), 2);
    EXPECT_TRUE(messages.messages.isEmpty() && messages.errors.isEmpty())
        << messages.messages.join("\n").toStdString() << messages.errors.join("\n").toStdString();
}

TEST_F(ListedEpisodeRecording, HistoryShowsItAndAWatchRunWouldNotRecordItAgain) {
    recordTheEpisode();
    const QString file = work.filePath("Evening Tone_ 440_Hz.m4a");
    ASSERT_TRUE(QFileInfo(file).isFile());
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("\n").toStdString();

    const CliRun history = cli({"history", "--json"});
    ASSERT_EQ(history.code, 0) << history.err;
    const QJsonArray rows = QJsonDocument::fromJson(QByteArray::fromStdString(history.out)).array();
    ASSERT_EQ(rows.size(), 1) << history.out;
    const QJsonObject row = rows.first().toObject();
    // The history must hold exactly the catalogue's fields for this one episode, marked recorded
    // after one attempt.
    EXPECT_EQ(row["episode_id"].toString(), kEpisodeId);
    EXPECT_EQ(row["series_title"].toString(), "Evening Tone");
    EXPECT_EQ(row["site_id"].toString(), "T1");
    EXPECT_EQ(row["corner_site_id"].toString(), "09");
    EXPECT_EQ(row["title"].toString(), "Evening Tone: 440/Hz");
    EXPECT_EQ(row["state"].toString(), "recorded");
    EXPECT_EQ(row["attempts"].toInt(), 1);
    EXPECT_EQ(QFileInfo(row["file"].toString()).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
    // Over 3 s for a 4 s episode: the recording reached close to its end.
    EXPECT_GT(row["seconds"].toDouble(), 3.0);

    // After subscribing to the series, a dry watch run lists nothing to record: the library
    // already marks the episode as recorded.
    ASSERT_EQ(cli({"subscribe", "Evening Tone"}).code, 0);
    const CliRun dryRun = cli({"watch", "--dry-run", "--json"});
    ASSERT_EQ(dryRun.code, 0) << dryRun.err;
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(dryRun.out)).array(), QJsonArray()) << dryRun.out;

    // Tagged as a run tags its own, so that a scan of the folder knows it too.
    QProcess probe;
    // Reads only the three tags, one per line, so the checks below can look for whole
    // `TAG:name=value` lines.
    probe.start("/usr/bin/ffprobe", {"-v", "error", "-show_entries", "format_tags=episode_id,album,title", "-of",
                                     "default=noprint_wrappers=1", file});
    ASSERT_TRUE(probe.waitForFinished(30000));
    const QString tags = QString::fromUtf8(probe.readAllStandardOutput());
    EXPECT_TRUE(tags.contains(QStringLiteral("TAG:episode_id=") + kEpisodeId)) << tags.toStdString();
    EXPECT_TRUE(tags.contains("TAG:album=Evening Tone")) << tags.toStdString();
    EXPECT_TRUE(tags.contains("TAG:title=Evening Tone: 440/Hz")) << tags.toStdString();
}

TEST_F(ListedEpisodeRecording, ALibraryThatCannotBeWrittenIsReportedAndTheFileKept) {
    // A file where the library's folder should be: the library cannot be opened.
    ASSERT_TRUE(QDir().mkpath(home.filePath("data")));
    QFile blocker(home.filePath("data/soramado"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    recordTheEpisode();
    const QString file = work.filePath("Evening Tone_ 440_Hz.m4a");
    EXPECT_TRUE(QFileInfo(file).isFile());
    // A single message: the file is kept and reported by path, with the warning that a background
    // run may record it again, rather than being reported as a failure.
    ASSERT_EQ(messages.messages.size(), 1) << messages.messages.join("\n").toStdString();
    const QString message = messages.messages.first();
    EXPECT_TRUE(message.startsWith("\"Evening Tone: 440/Hz\" was recorded to ")) << message.toStdString();
    EXPECT_TRUE(message.contains(file)) << message.toStdString();
    EXPECT_TRUE(message.contains("a background run may record it again")) << message.toStdString();
}

// Addresses from a feed that no mode may start: each shows one message naming the episode.
struct UnsafeAddress {
    const char* label;
    // One of RadioButton1, 2 or 3: VLC, ffplay or Record.
    const char* mode;  // the radio button
    QString url;
};

// Lets gtest show a failing case as its label and mode instead of raw bytes.
void PrintTo(const UnsafeAddress& c, std::ostream* os) { *os << c.label << " in " << c.mode; }

class PlaybackWindowUnsafeAddress : public PlaybackWindow, public ::testing::WithParamInterface<UnsafeAddress> {};

TEST_P(PlaybackWindowUnsafeAddress, StartsNothingAndStopStaysHarmless) {
    useArgvDumpAsTools();
    StubVlcDirectory stub(StubVlcDirectory::Library::Whole, true);
    vlcDir = stub.path();
    // The Japanese title is the one the expected message quotes.
    showWithEpisodes({{"A", "朝の音楽", GetParam().url, 60}}, 60);
    WorkingDirectory cwd(work.path());
    control<QRadioButton>(GetParam().mode)->click();
    doubleClickRow(control<QListWidget>("ListBox1"), 0);
    // Give a recording thread, had one started, time to show.
    QTest::qWait(300);
    QCoreApplication::processEvents();

    EXPECT_EQ(messages.messages,
              QStringList{"\"朝の音楽\" was not started: its stream address is not an http or https URL"});
    // Neither ffmpeg nor ffplay ran, libvlc was not touched, and no countdown or recording
    // indicator was started.
    EXPECT_FALSE(dump.ran());
    EXPECT_TRUE(stub.calls().isEmpty()) << stub.calls().join("\n").toStdString();
    EXPECT_FALSE(state.CurrentPlayer);
    EXPECT_FALSE(window->timer()->isActive());
    EXPECT_TRUE(control<QLabel>("Label9")->text().isEmpty());
    EXPECT_TRUE(QDir(work.path()).entryList({"*.m4a"}).isEmpty());

    // Two Stops with nothing running must report no error and call no libvlc function.
    control<QPushButton>("Button2")->click();
    control<QPushButton>("Button2")->click();
    EXPECT_TRUE(messages.errors.isEmpty());
    EXPECT_TRUE(stub.calls().isEmpty());
}

// Each address is rejected in each mode listed for it: an empty address, one that would read as an
// option, one with CR LF and extra header text after a valid URL, and a listening tcp address in
// the ffplay and Record modes.
INSTANTIATE_TEST_SUITE_P(
    Modes, PlaybackWindowUnsafeAddress,
    ::testing::Values(UnsafeAddress{"Empty", "RadioButton1", ""}, UnsafeAddress{"Empty", "RadioButton2", ""},
                      UnsafeAddress{"Empty", "RadioButton3", ""}, UnsafeAddress{"OptionLike", "RadioButton1", "-f"},
                      UnsafeAddress{"OptionLike", "RadioButton2", "-f"},
                      UnsafeAddress{"OptionLike", "RadioButton3", "-f"},
                      UnsafeAddress{"CrLf", "RadioButton1", "http://127.0.0.1:9/a.m3u8\r\nX-Injected: 1"},
                      UnsafeAddress{"CrLf", "RadioButton2", "http://127.0.0.1:9/a.m3u8\r\nX-Injected: 1"},
                      UnsafeAddress{"CrLf", "RadioButton3", "http://127.0.0.1:9/a.m3u8\r\nX-Injected: 1"},
                      UnsafeAddress{"TcpListen", "RadioButton2", "tcp://0.0.0.0:9000?listen=1"},
                      UnsafeAddress{"TcpListen", "RadioButton3", "tcp://0.0.0.0:9000?listen=1"}));

// Every scheme but http and https in lower case, in each mode: VLC, ffplay, record.
std::vector<UnsafeAddress> otherSchemesInEveryMode() {
    // Pairs every address in kOtherSchemeAddresses with each of the three modes.
    std::vector<UnsafeAddress> cases;
    for (const auto& address : test::kOtherSchemeAddresses)
        for (const char* mode : {"RadioButton1", "RadioButton2", "RadioButton3"})
            cases.push_back({address.name, mode, QString::fromUtf8(address.url)});
    return cases;
}

// The name joins label and mode, for example a label X in RadioButton2 gives XInRadioButton2.
// gtest fails on duplicate names, so each address name must be unique.
INSTANTIATE_TEST_SUITE_P(OtherSchemes, PlaybackWindowUnsafeAddress, ::testing::ValuesIn(otherSchemesInEveryMode()),
                         [](const auto& tested) { return std::string(tested.param.label) + "In" + tested.param.mode; });

TEST_F(PlaybackWindow, EmptyAddressAfterAPlayingStreamLeavesItToStop) {
    StubVlcDirectory stub(StubVlcDirectory::Library::Whole, true);
    vlcDir = stub.path();
    // Row B's address is empty. Its rejection must not stop row A's stream: only one media is
    // created, and Stop later stops A once.
    showWithEpisodes({{"A", "A", "http://127.0.0.1:9/a.m3u8", 60}, {"B", "B", "", 90}}, 90);
    auto* list = control<QListWidget>("ListBox1");
    doubleClickRow(list, 0);
    ASSERT_TRUE(state.CurrentPlayer && state.CurrentPlayer->hasPlayer());
    doubleClickRow(list, 1);
    EXPECT_EQ(messages.messages, QStringList{"\"B\" was not started: its stream address is not an http or https URL"});
    EXPECT_EQ(stub.calls().filter("libvlc_media_new_location").size(), 1);
    control<QPushButton>("Button2")->click();
    EXPECT_FALSE(state.CurrentPlayer);
    EXPECT_EQ(stub.calls().filter("libvlc_media_player_stop").size(), 1);
}

TEST_F(PlaybackWindow, FailedRecordingIsReportedAndTheEarlierFileKept) {
    LoopbackHls stream(8, 2);
    // The server drops segments from index 2 onward, so ffmpeg loses part of the stream.
    stream.removeSegmentsFrom(2);
    ASSERT_TRUE(QFile::link("/usr/bin/ffmpeg", ffmpegDir.filePath("ffmpeg")));
    showWithEpisodes({{"T", "T", stream.playlistUrl(), 8}}, 8);
    WorkingDirectory cwd(work.path());
    // A file with the name this recording would take; the failed recording must leave it as it
    // was.
    writeWorkFile("T.m4a", "an earlier recording");
    control<QRadioButton>("RadioButton3")->click();
    doubleClickRow(control<QListWidget>("ListBox1"), 0);
    waitUntilRecordingEnds();

    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_TRUE(messages.messages.first().startsWith("Recording \"T\" failed: ffmpeg lost part of the stream: "))
        << messages.messages.first().toStdString();
    EXPECT_FALSE(control<ActivityIndicator>("ActivityIndicator1")->isVisible());
    QFile kept(work.filePath("T.m4a"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "an earlier recording");
    // Only the earlier file remains: no partial recording and no new file.
    EXPECT_EQ(QDir(work.path()).entryList({"*.m4a"}), QStringList{"T.m4a"});
}

// A playlist that never ends is stopped at the slot the countdown shows + 10 % + the margin
// (8.8 s + 1 s here), as the command line's recordings are, not after hours, and the window
// says why; nothing of it is kept.
TEST_F(PlaybackWindow, ARecordingOfAPlaylistThatNeverEndsStopsAfterTheEpisodesSlot) {
    LoopbackHls stream(8, 2);
    // The playlist never announces its end, so only the time limit stops ffmpeg.
    stream.endlessPlaylist();
    ASSERT_TRUE(QFile::link("/usr/bin/ffmpeg", ffmpegDir.filePath("ffmpeg")));
    // With a margin of 1 s, an 8 s slot plus 10 % is 8.8 s, and the stop comes at about 9.8 s.
    endlessMargin = std::chrono::seconds(1);
    showWithEpisodes({{"T", "T", stream.playlistUrl(), 8}}, 8);
    WorkingDirectory cwd(work.path());
    control<QRadioButton>("RadioButton3")->click();
    doubleClickRow(control<QListWidget>("ListBox1"), 0);
    waitUntilRecordingEnds();

    ASSERT_EQ(messages.messages.size(), 1);
    static const QRegularExpression stopped(
        QStringLiteral("^Recording \"T\" failed: the stream's playlist never ends; stopped after (\\d+) s$"));
    const QRegularExpressionMatch match = stopped.match(messages.messages.first());
    ASSERT_TRUE(match.hasMatch()) << messages.messages.first().toStdString();
    // At least 9 s, and a loose upper bound of 20 s to allow for a slow machine.
    EXPECT_GE(match.captured(1).toInt(), 9);
    EXPECT_LE(match.captured(1).toInt(), 20);
    EXPECT_TRUE(QDir(work.path()).entryList({"*.m4a"}).isEmpty());
}

// A recording ffmpeg ran but that was not kept is announced as failed, with the file it was
// meant for and the reason: segments lost on the way (real ffmpeg), no audio at all (a stand-in
// that ends well and writes nothing).
TEST_F(PlaybackWindow, ARecordingNotKeptIsAnnouncedAsFailedWithTheFileAndTheReason) {
    RecordingEnds announced;
    // The window reports ends to this object instead of the desktop.
    notifier = &announced;
    LoopbackHls stream(8, 2);
    stream.removeSegmentsFrom(2);
    ASSERT_TRUE(QFile::link("/usr/bin/ffmpeg", ffmpegDir.filePath("ffmpeg")));
    showWithEpisodes({{"T", "T", stream.playlistUrl(), 8}}, 8);
    WorkingDirectory cwd(work.path());
    control<QRadioButton>("RadioButton3")->click();

    doubleClickRow(control<QListWidget>("ListBox1"), 0);
    waitUntilRecordingEnds();
    ASSERT_EQ(announced.ends.size(), 1u);
    // Not recorded, with the path the file would have had under `work` and the reason ffmpeg lost
    // segments.
    EXPECT_FALSE(announced.ends[0].recorded);
    EXPECT_EQ(announced.ends[0].file, work.path() + "/T.m4a");
    EXPECT_TRUE(announced.ends[0].reason.startsWith("ffmpeg lost part of the stream: "))
        << announced.ends[0].reason.toStdString();

    ASSERT_TRUE(QFile::remove(ffmpegDir.filePath("ffmpeg")));
    // A script that exits 0 without writing anything, so the end is checked by content and is
    // reported as holding no audio.
    installFfmpegStandIn("#!/bin/sh\nexit 0\n");
    doubleClickRow(control<QListWidget>("ListBox1"), 0);
    waitUntilRecordingEnds();
    ASSERT_EQ(announced.ends.size(), 2u);
    EXPECT_FALSE(announced.ends[1].recorded);
    EXPECT_EQ(announced.ends[1].file, work.path() + "/T.m4a");
    EXPECT_EQ(announced.ends[1].reason, "the file holds no audio");
    EXPECT_TRUE(QDir(work.path()).entryList({"*.m4a"}).isEmpty());
}

// The desktop hears of each recording's end: the file when ffmpeg has finished, the title and
// the reason when ffmpeg could not be started ("exec error" stays the window's own report).
TEST_F(PlaybackWindow, RecordingEndIsAnnouncedToTheDesktop) {
    RecordingEnds announced;
    notifier = &announced;
    // A real recording: only a file that holds sound is announced as written.
    LoopbackHls stream(2);
    ASSERT_TRUE(QFile::link("/usr/bin/ffmpeg", ffmpegDir.filePath("ffmpeg")));
    // `Late Jazz: 1/2` becomes `Late Jazz_ 1_2.m4a`, and a successful end carries an empty reason.
    showWithEpisodes({{"A 1日", "Late Jazz: 1/2", stream.playlistUrl(), 2}}, 2);
    WorkingDirectory cwd(work.path());
    control<QRadioButton>("RadioButton3")->click();
    doubleClickRow(control<QListWidget>("ListBox1"), 0);
    waitUntilRecordingEnds();
    ASSERT_EQ(announced.ends.size(), 1u);
    EXPECT_TRUE(announced.ends[0].recorded);
    EXPECT_EQ(announced.ends[0].file, work.path() + "/Late Jazz_ 1_2.m4a");
    EXPECT_EQ(announced.ends[0].reason, "");

    // With no ffmpeg the start fails. The window's own message stays "exec error", while the end
    // it announces carries the title in place of a file path.
    QFile::remove(ffmpegDir.filePath("ffmpeg"));
    doubleClickRow(control<QListWidget>("ListBox1"), 0);
    waitForAMessage();
    EXPECT_EQ(messages.messages, QStringList{"exec error"});
    ASSERT_EQ(announced.ends.size(), 2u);
    EXPECT_FALSE(announced.ends[1].recorded);
    EXPECT_EQ(announced.ends[1].file, "Late Jazz: 1/2");
    EXPECT_EQ(announced.ends[1].reason, "ffmpeg could not be started");
}

// Closing the window does not lose a recording silently: it asks, and "Yes" ends ffmpeg and
// leaves the folder as a failed recording does, the earlier file of that name untouched.
TEST_F(PlaybackWindow, ClosingDuringARecordingAsksAndYesStopsItWithoutATrace) {
    LoopbackHls stream(8, 2);
    // Segments from index 1 wait, so ffmpeg stays running until the window ends it.
    stream.stallSegmentsFrom(1);
    ASSERT_TRUE(QFile::link("/usr/bin/ffmpeg", ffmpegDir.filePath("ffmpeg")));
    showWithEpisodes({{"T", "T", stream.playlistUrl(), 8}}, 8);
    WorkingDirectory cwd(work.path());
    writeWorkFile("T.m4a", "an earlier recording");
    recordHeldAt(stream, {0});

    // Created before close(): the box runs its own event loop inside close(), and the poll answers
    // it from there by clicking Yes.
    NextBox box([](QMessageBox* question) { question->button(QMessageBox::Yes)->click(); });
    EXPECT_TRUE(window->close());
    ASSERT_TRUE(box.seen);
    EXPECT_EQ(box.text, "1 recording(s) in progress. Stop them and quit?");
    EXPECT_EQ(box.parent, window.get());
    EXPECT_FALSE(window->isVisible());
    // No recording remains, no ffmpeg for this stream is left in the process table, and the
    // earlier T.m4a keeps its content.
    EXPECT_EQ(window->recordingsInProgress(), 0u);
    EXPECT_EQ(ffmpegsRunning(stream), 0);
    EXPECT_EQ(QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"T.m4a"});
    EXPECT_EQ(workFile("T.m4a"), "an earlier recording");
    // Lets any report queued by the stopped recording arrive before checking that there was none.
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("\n").toStdString();
}

// Enter takes the default answer, which keeps the window open; the recordings go on to the end.
TEST_F(PlaybackWindow, ClosingDuringRecordingsKeepsTheWindowByDefaultAndTheyFinish) {
    LoopbackHls stream(4, 2);
    stream.stallSegmentsFrom(1);
    ASSERT_TRUE(QFile::link("/usr/bin/ffmpeg", ffmpegDir.filePath("ffmpeg")));
    // Two rows on the same stalled stream, so two recordings are held at once.
    showWithEpisodes({{"A", "A", stream.playlistUrl(), 4}, {"B", "B", stream.playlistUrl(), 4}}, 4);
    WorkingDirectory cwd(work.path());
    recordHeldAt(stream, {0, 1});

    // Return takes the box's default button, which must be No, so close() returns false and the
    // window stays.
    NextBox box([](QMessageBox* question) { QTest::keyClick(question, Qt::Key_Return); });
    EXPECT_FALSE(window->close());
    ASSERT_TRUE(box.seen);
    EXPECT_EQ(box.text, "2 recording(s) in progress. Stop them and quit?");
    EXPECT_EQ(box.format, Qt::PlainText);
    EXPECT_EQ(box.defaultButton, QMessageBox::No);
    EXPECT_TRUE(window->isVisible());

    // Lets both ffmpegs continue to the playlist's end, so each writes its file.
    stream.resumeSegments();
    EXPECT_TRUE(waitFor(
        [&] {
            QCoreApplication::processEvents();
            return window->recordingsInProgress() == 0;
        },
        std::chrono::seconds(60)));
    QCoreApplication::processEvents();
    EXPECT_EQ(QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"A.m4a", "B.m4a"}));
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("\n").toStdString();
    // Nothing runs any more: the window closes without a question.
    NextBox none([](QMessageBox* question) { question->button(QMessageBox::No)->click(); });
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(none.seen);
}

// Feed text in a box is text: a title holding a link and an image shows as it stands, in a
// box that belongs to the window.
TEST_F(PlaybackWindow, BoxesBelongToTheWindowAndShowFeedTextAsItStands) {
    QtMessageSink boxes;
    // Real message boxes instead of the collecting sink, so their text format and parent can be
    // read.
    messageSink = &boxes;
    const QString title = R"(<a href="https://127.0.0.1:9/">Live</a><img src="/nonexistent.png">)";
    // The ftp address is rejected, which opens a box quoting the title.
    showWithEpisodes({{"A", title, "ftp://127.0.0.1/a.m3u8", 60}}, 60);
    NextBox box([](QMessageBox* shown) { shown->button(QMessageBox::Ok)->click(); });
    doubleClickRow(control<QListWidget>("ListBox1"), 0);
    ASSERT_TRUE(box.seen);
    EXPECT_EQ(box.text, "\"" + title + "\" was not started: its stream address is not an http or https URL");
    // Plain text, so the link and the image in the title are shown as characters and not rendered.
    EXPECT_EQ(box.format, Qt::PlainText);
    EXPECT_EQ(box.parent, window.get());
}

// ffplay that cannot open a stream gives up with 0 after its I/O time limit; what it wrote
// reaches the user with the episode's title.
TEST_F(PlaybackWindow, FfplayThatCannotOpenTheStreamSaysWhy) {
    // Each request is held for 60 s and then closed unanswered, so ffplay can only give up through
    // its own I/O time limit.
    loopback::LoopbackServer silent([](const loopback::Request&, loopback::Connection& connection) {
        connection.pause(std::chrono::seconds(60));
        connection.close();
    });
    for (const char* name : {"ffmpeg", "ffplay"})
        ASSERT_TRUE(QFile::link(QStringLiteral("/usr/bin/") + name, ffmpegDir.filePath(name)));
    // ffplay opens its window and sound with SDL; here, on nothing.
    qputenv("SDL_VIDEODRIVER", "dummy");
    qputenv("SDL_AUDIODRIVER", "dummy");
    // Shortened so ffplay gives up after about a second instead of waiting out the server's 60 s
    // pause.
    streamIoTimeout = std::chrono::seconds(1);
    const QString url = QString::fromStdString(silent.baseUrl()) + "/night.m3u8";
    showWithEpisodes({{"A", "Night Owl", url, 60}}, 60);
    control<QRadioButton>("RadioButton2")->click();
    doubleClickRow(control<QListWidget>("ListBox1"), 0);
    // Unset once the handler has returned, which is after ffplay has ended, so the drivers do not
    // leak into later tests.
    qunsetenv("SDL_VIDEODRIVER");
    qunsetenv("SDL_AUDIODRIVER");
    // The message quotes the title, then the URL and ffplay's own reason for it.
    EXPECT_EQ(messages.messages, QStringList{"ffplay could not play \"Night Owl\": " + url + ": Connection timed out"});
}
