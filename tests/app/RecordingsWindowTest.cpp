// The Recordings window: the library as a table kept current while other processes write to
// it, Play, Show in folder, Retry and Skip, and the background switch against a stand-in for
// the user's systemd.
#include "CliProcess.h"
#include "FakeFileManager.h"
#include "FakeSystemd.h"
#include "HolderProcess.h"
#include "PrivateBus.h"
#include "StubVlcDirectory.h"
#include "WindowFixture.h"
#include "app/RecordingsWindow.h"
#include "app/StartupCheck.h"
#include "desktop/RecordingNotifier.h"
#include "playback/VlcPlayer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace soramado;
using namespace soramado::test;

namespace {

// Limit in milliseconds for every wait in these tests: 10 seconds.
constexpr int kLimitMs = 10000;

// An episode id as the catalogue gives it: the air day is read from it.
QString episodeId(const QString& series, const QString& day) {
    // The day fills both ends of a fixed 21:00 to 21:50 window; ("Morning Piano", "2026-12-15")
    // gives "[radio]vod;Morning Piano;r1,130;2026-12-15T21:00:00+09:00_2026-12-15T21:50:00+09:00".
    return QStringLiteral("[radio]vod;%1;r1,130;%2T21:00:00+09:00_%2T21:50:00+09:00").arg(series, day);
}

EpisodeInfo episode(const QString& series, const QString& title, const QString& day) {
    // Fields are filled in declaration order: id, series, "S1", "01", title, day, and a playlist
    // URL built from the title.
    return {episodeId(series, day), series, "S1", "01", title, day, "https://127.0.0.1:9/" + title + ".m3u8"};
}

// What the desktop is asked to show besides recordings' ends.
class Attention : public RecordingNotifier {
public:
    // Only attention notices are kept; the last test uses the size of `told` to check a notice
    // goes to the desktop exactly once.
    void recordingEnded(const RecordingEnd&) override {}
    void episodesMissed(const QStringList&) override {}
    void attention(const NotificationText& text) override { told.push_back(text); }
    void alertsRaised(const QStringList&) override {}
    std::vector<NotificationText> told;
};

// Receives the URLs QDesktopServices is asked to open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    // Every URL handed to the slot, in order.
    QList<QUrl> urls;
public slots:
    // setUrlHandler calls this by the method name "open", so it must stay a slot with that name
    // and a QUrl argument.
    void open(const QUrl& url) { urls.append(url); }
};

}  // namespace

// Fixture that fills the library directly, opens the Recordings window, and reads, selects and
// waits on rows by their episode title.
class RecordingsWindowTest : public WindowFixture {
protected:
    // Holds the paths recorded episodes are said to be written to; tests that play or show a file
    // create it under here.
    QTemporaryDir music;

    // Opens the library at libraryPath() anew on each call.
    Library library() { return Library::open(libraryPath()); }

    // Five episodes, one in each state a person sees.
    void writeOneOfEach() {
        // noteSeen first stores all five as due; the mark calls then move four of them to their
        // states.
        Library lib = library();
        const EpisodeInfo recorded = episode("Late Jazz Club", "Night 1", "2026-12-11");
        const EpisodeInfo due = episode("Late Jazz Club", "Night 4", "2026-12-14");
        const EpisodeInfo failed = episode("Morning Piano", "Etude", "2026-12-13");
        const EpisodeInfo missed = episode("Morning Piano", "Nocturne", "2026-12-08");
        const EpisodeInfo skipped = episode("朝のニュース", "第2回", "2026-12-12");
        lib.noteSeen(std::vector<EpisodeInfo>{recorded, due, failed, missed, skipped});
        lib.markRecording(recorded.id);
        lib.markRecorded(recorded.id, music.filePath("Late Jazz Club/Night 1 (2026-12-11).m4a"), 1200000, 3725.4);
        lib.markRecording(failed.id);
        lib.markFailed(failed.id, "the stream's segment 3 is missing (404)");
        // Two failed tries, so the row shows 2 tries and only the later reason.
        lib.markRecording(failed.id);
        lib.markFailed(failed.id, "the stream's segment 4 is missing (404)");
        lib.markMissed(missed.id);
        lib.markSkipped(skipped.id, "skipped on request");
    }

    // Creates and exposes the main window on the first call only; later calls just bring
    // Recordings up again. It does not wait for the Recordings window to be exposed.
    RecordingsWindow& openRecordings() {
        if (!window) {
            makeWindow();
            window->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        }
        window->showRecordings();
        return *window->recordingsWindow();
    }

    template <typename W>
    W* part(const char* name) {
        // Same lookup as in the record-now tests, taking a Latin-1 name.
        W* widget = window->recordingsWindow()->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QTableView* table() { return part<QTableView>("RecordingsTable"); }

    // Each row as shown: its cells joined by "|".
    QStringList shownRows() {
        // Rows in the order the view's model gives them, after its sorting and filtering.
        QStringList out;
        QAbstractItemModel* model = table()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells << model->index(row, column).data().toString();
            out << cells.join('|');
        }
        return out;
    }
    // Rows are loaded asynchronously, so tests wait for a count instead of reading at once.
    bool rowsBecome(int count) {
        return QTest::qWaitFor([&] { return table()->model()->rowCount() == count; }, kLimitMs);
    }
    // The row whose episode cell reads `title`, chosen as a click would choose it.
    void choose(const QString& title) {
        // Setting the current index and a ClearAndSelect of whole rows leaves exactly that row
        // selected, which is what the buttons act on.
        QAbstractItemModel* model = table()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 2).data().toString() != title) continue;
            // That row alone, whatever modifier an earlier case left held (selectRow would
            // extend the selection under Shift).
            table()->setCurrentIndex(model->index(row, 0));
            table()->selectionModel()->select(model->index(row, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            return;
        }
        // Non-fatal: the test goes on with whatever row was chosen before.
        ADD_FAILURE() << "no row " << title.toStdString();
    }
    QString stateOf(const QString& title) {
        QAbstractItemModel* model = table()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 2).data().toString() == title) return model->index(row, 0).data().toString();
        return "(no row)";
    }
    // Polls until the row titled `title` shows `shown`, or kLimitMs passes.
    bool stateBecomes(const QString& title, const QString& shown) {
        return QTest::qWaitFor([&] { return stateOf(title) == shown; }, kLimitMs);
    }
};

// Checks the default order, sorting by number and by text, the state filter, and the counts label.
TEST_F(RecordingsWindowTest, ShowsTheLibraryAsATableSortedAndFilteredByState) {
    writeOneOfEach();
    openRecordings();
    // The table fills asynchronously after opening.
    ASSERT_TRUE(rowsBecome(5));
    // Newest air day first.
    EXPECT_EQ(shownRows(), (QStringList{
                               "due|Late Jazz Club|Night 4|2026-12-14|0|||",
                               "failed|Morning Piano|Etude|2026-12-13|2|||the stream's segment 4 is missing (404)",
                               "skipped|朝のニュース|第2回|2026-12-12|0|||skipped on request",
                               "recorded|Late Jazz Club|Night 1|2026-12-11|1|Night 1 (2026-12-11).m4a|1:02:05|",
                               "missed|Morning Piano|Nocturne|2026-12-08|0|||",
                           }));
    // With no filter the count has no "of" part.
    EXPECT_EQ(part<QLabel>("RecordingsCount")->text(), "5 episode(s)");
    EXPECT_EQ(part<QLabel>("LibraryStatus")->text(), "Library: " + libraryPath());

    // By tries, as numbers; then by series, as text.
    table()->sortByColumn(4, Qt::DescendingOrder);
    // Etude has 2 tries, more than any other, so it leads in descending order; "1" below "2" shows
    // a numeric comparison of the tries.
    EXPECT_TRUE(shownRows().first().startsWith("failed|"));
    table()->sortByColumn(1, Qt::AscendingOrder);
    // Both Late Jazz Club rows tie on series, so either may come first.
    EXPECT_TRUE(shownRows().first().startsWith("due|Late Jazz Club|") ||
                shownRows().first().startsWith("recorded|Late Jazz Club|"));
    // The Japanese series sorts after the Latin ones as text.
    EXPECT_TRUE(shownRows().last().startsWith("skipped|朝のニュース|"));

    auto* filter = part<QComboBox>("StateFilter");
    struct Shown {
        const char* filter;
        QStringList states;
    };
    // Each filter choice with the states expected under it; "Recording" shows none because no
    // episode is being recorded.
    for (const Shown& c :
         {Shown{"Failed", {"failed"}}, Shown{"Due", {"due"}}, Shown{"Missed", {"missed"}}, Shown{"Recording", {}},
          Shown{"All states", {"due", "failed", "missed", "recorded", "skipped"}}}) {
        SCOPED_TRACE(c.filter);
        filter->setCurrentText(c.filter);
        QStringList states;
        for (const QString& row : shownRows()) states << row.section('|', 0, 0);
        // Sorted, because row order depends on the sort set above.
        states.sort();
        EXPECT_EQ(states, c.states);
    }
    filter->setCurrentText("Failed");
    // While a filter hides rows, the count shows shown-of-total.
    EXPECT_EQ(part<QLabel>("RecordingsCount")->text(), "1 of 5 episode(s)");
}

// Changes from another process, the CLI and a note helper, must show up without a reload, and a
// selection made before them must hold.
TEST_F(RecordingsWindowTest, ListsWhatOtherProcessesWriteWhileItIsOpen) {
    writeOneOfEach();
    openRecordings();
    ASSERT_TRUE(rowsBecome(5));
    // Selected before the changes, to check it survives them.
    choose("Nocturne");

    // soramado-cli in a process of its own: skip and retry, as a user at a terminal does.
    const QString due = episodeId("Late Jazz Club", "2026-12-14");
    // The CLI runs against the same home, so it writes the library the window reads.
    const CliRun skipped = runCli(home.path(), {"skip", due});
    ASSERT_EQ(skipped.code, 0) << skipped.err;
    EXPECT_TRUE(stateBecomes("Night 4", "skipped"));
    const CliRun retried = runCli(home.path(), {"retry", due});
    ASSERT_EQ(retried.code, 0) << retried.err;
    EXPECT_TRUE(stateBecomes("Night 4", "due"));

    // A new episode noted by another process.
    QProcess note;
    // A separate helper program, given the library path, id, series and title, adds one new due
    // episode.
    note.start(QStringLiteral(SORAMADO_LIBRARY_NOTE_PATH),
               {libraryPath(), episodeId("Morning Piano", "2026-12-15"), "Morning Piano", "Prelude"});
    ASSERT_TRUE(note.waitForFinished(kLimitMs));
    ASSERT_EQ(note.exitCode(), 0) << note.readAllStandardError().toStdString();
    // The note adds a sixth row.
    EXPECT_TRUE(rowsBecome(6));
    EXPECT_EQ(stateOf("Prelude"), "due");

    // The row chosen stays chosen through all of it.
    const QModelIndexList chosen = table()->selectionModel()->selectedRows();
    // Exactly one row stays selected, and it is still the one chosen before.
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.first().siblingAtColumn(2).data().toString(), "Nocturne");

    // The library moved aside and a new one begun by another run: the new one is shown.
    ASSERT_TRUE(QFile::rename(libraryPath(), libraryPath() + ".old"));
    QFile::remove(libraryPath() + "-wal");
    QFile::remove(libraryPath() + "-shm");
    note.start(QStringLiteral(SORAMADO_LIBRARY_NOTE_PATH),
               {libraryPath(), episodeId("Evening Tone", "2026-12-16"), "Evening Tone", "440 Hz"});
    ASSERT_TRUE(note.waitForFinished(kLimitMs));
    ASSERT_EQ(note.exitCode(), 0) << note.readAllStandardError().toStdString();
    // Only the new library's one episode is shown.
    EXPECT_TRUE(rowsBecome(1));
    EXPECT_EQ(stateOf("440 Hz"), "due");
}

TEST_F(RecordingsWindowTest, BeforeAnyLibraryItSaysSoAndShowsTheFirstOneWhenItComes) {
    openRecordings();
    auto* status = part<QLabel>("LibraryStatus");
    // Before any library exists the status says so.
    ASSERT_TRUE(QTest::qWaitFor([&] { return status->text().startsWith("Nothing recorded yet"); }, kLimitMs));
    // Opening the window must not create the library file.
    EXPECT_FALSE(QFileInfo::exists(libraryPath())) << "looking made no library";
    QProcess note;
    note.start(QStringLiteral(SORAMADO_LIBRARY_NOTE_PATH),
               {libraryPath(), episodeId("Evening Tone", "2026-12-16"), "Evening Tone", "440 Hz"});
    ASSERT_TRUE(note.waitForFinished(kLimitMs));
    // The window notices the library once it appears and loads its row.
    EXPECT_TRUE(rowsBecome(1));
    EXPECT_EQ(status->text(), "Library: " + libraryPath());
}

// Checks which buttons each state enables, then that Retry and Skip store what the CLI's history
// reports.
TEST_F(RecordingsWindowTest, RetryAndSkipChangeTheLibraryAsTheCommandLineDoes) {
    writeOneOfEach();
    openRecordings();
    ASSERT_TRUE(rowsBecome(5));
    auto* retry = part<QPushButton>("RetryButton");
    auto* skip = part<QPushButton>("SkipButton");
    auto* play = part<QPushButton>("PlayButton");

    choose("Night 1");
    // A recorded episode can be played but neither retried nor skipped.
    EXPECT_FALSE(retry->isEnabled());
    EXPECT_FALSE(skip->isEnabled()) << "a recorded episode is not skipped";
    EXPECT_TRUE(play->isEnabled());

    choose("Etude");
    // A failed episode can be retried; it has no file to play.
    EXPECT_TRUE(retry->isEnabled());
    EXPECT_FALSE(play->isEnabled());
    retry->click();
    EXPECT_TRUE(stateBecomes("Etude", "due"));
    choose("Nocturne");
    skip->click();
    EXPECT_TRUE(stateBecomes("Nocturne", "skipped"));

    // As the command line's history tells it.
    const CliRun history = runCli(home.path(), {"history", "--json"});
    ASSERT_EQ(history.code, 0) << history.err;
    QMap<QString, QJsonObject> byTitle;
    // Keyed by title, so rows can be checked in any order.
    for (const QJsonValue& row : QJsonDocument::fromJson(QByteArray::fromStdString(history.out)).array())
        byTitle.insert(row["title"].toString(), row.toObject());
    // The CLI names the state "pending" where the table shows "due".
    EXPECT_EQ(byTitle["Etude"]["state"].toString(), "pending");
    EXPECT_EQ(byTitle["Nocturne"]["state"].toString(), "skipped");
    // A skip from the window stores the same reason writeOneOfEach gives.
    EXPECT_EQ(byTitle["Nocturne"]["last_error"].toString(), "skipped on request");
}

// Another process holds a write on the library: the window reads on, and a change waits for
// the lock on the window's worker, never on the window's own thread.
TEST_F(RecordingsWindowTest, ALockedLibraryNeverHoldsTheWindow) {
    // Another process holds a write transaction while the window tries to skip; the window's timer
    // must keep ticking and the skip must fail with a message.
    writeOneOfEach();
    openRecordings();
    ASSERT_TRUE(rowsBecome(5));
    // The holder keeps the write open until release(); holding() confirms it started.
    HolderProcess holder(HolderProcess::What::WriteTransaction, libraryPath());
    ASSERT_TRUE(holder.holding()) << holder.output().toStdString();

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    choose("Nocturne");
    part<QPushButton>("SkipButton")->click();
    // Ticks counted from the click on, so only the wait for the lock is measured.
    const int ticksAtClick = ticks;
    // The failed skip ends in one message saying how long it waited.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.messages.isEmpty(); }, kLimitMs));
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_TRUE(messages.messages.first().startsWith(libraryPath() + " is locked by another process; gave up after"))
        << messages.messages.first().toStdString();
    // The wait for the lock (a second) went by while the window's own timer kept ticking.
    EXPECT_GE(ticks - ticksAtClick, 10);
    // The skip did not take: the row stays missed.
    EXPECT_EQ(stateOf("Nocturne"), "missed");
    // Reading went on while the write was held.
    EXPECT_EQ(part<QLabel>("LibraryStatus")->text(), "Library: " + libraryPath()) << "it was still read";

    // Once the lock is released, the same click succeeds.
    ASSERT_TRUE(holder.release());
    part<QPushButton>("SkipButton")->click();
    EXPECT_TRUE(stateBecomes("Nocturne", "skipped"));
}

// Play hands the recorded file to the main window's player and starts its countdown; a missing
// file gives a message and no playback.
TEST_F(RecordingsWindowTest, PlayGoesThroughTheMainWindowsPlayerAndCountdown) {
    // VLC calls go to a stub that records them.
    StubVlcDirectory stub(StubVlcDirectory::Library::Whole, true);
    // Set before the window is made, so its player loads the stub.
    vlcDir = stub.path();
    writeOneOfEach();
    const QString file = music.filePath("Late Jazz Club/Night 1 (2026-12-11).m4a");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    // An empty file at the recorded path is enough for Play to find it.
    QFile recording(file);
    ASSERT_TRUE(recording.open(QIODevice::WriteOnly));
    recording.close();
    openRecordings();
    ASSERT_TRUE(rowsBecome(5));

    choose("Night 1");
    part<QPushButton>("PlayButton")->click();
    ASSERT_TRUE(state.CurrentPlayer && state.CurrentPlayer->hasPlayer());
    // The expected URL is percent-encoded, with spaces as %20.
    const QString url = QString::fromUtf8(QUrl::fromLocalFile(file).toEncoded());
    EXPECT_TRUE(url.contains("Night%201%20(2026-12-11).m4a")) << url.toStdString();
    EXPECT_EQ(stub.calls().filter("libvlc_media_new_location").size(), 1);
    // The logged call holds the URL with spaces on both sides, as a whole argument.
    EXPECT_TRUE(stub.calls().filter("libvlc_media_new_location").first().contains(" " + url + " "))
        << stub.calls().join('\n').toStdString();
    EXPECT_EQ(state.CurrentTitle, "Night 1");
    // The main window counts down from the recording's length.
    EXPECT_EQ(control<QLabel>("Label2")->text(), "3725");
    EXPECT_TRUE(window->timer()->isActive());

    // Stop in the main window ends the countdown and drops the player.
    part<QPushButton>("StopButton")->click();
    EXPECT_FALSE(window->timer()->isActive());
    EXPECT_FALSE(state.CurrentPlayer);

    // A file that is gone is said to be gone; nothing starts.
    ASSERT_TRUE(QFile::remove(file));
    part<QPushButton>("PlayButton")->click();
    EXPECT_EQ(messages.messages,
              QStringList{"The recording " + file + " is not there any more: it was moved or deleted."});
    EXPECT_FALSE(state.CurrentPlayer);
    EXPECT_EQ(stub.calls().filter("libvlc_media_new_location").size(), 1);
}

// A file manager on a private D-Bus is asked to show the file; when the file is gone, its folder
// is opened through QDesktopServices.
TEST_F(RecordingsWindowTest, ShowInFolderAsksTheFileManagerElseOpensTheFolder) {
    // A private bus keeps these calls off the desktop's own session bus.
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << bus.error().toStdString();
    FakeFileManager files(bus.address());
    ASSERT_TRUE(files.registered);
    writeOneOfEach();
    const QString file = music.filePath("Late Jazz Club/Night 1 (2026-12-11).m4a");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    // An empty file is enough for Show in folder to find it.
    QFile(file).open(QIODevice::WriteOnly);
    OpenedUrls opened;
    // file: URLs go to `opened` instead of the desktop's handler.
    QDesktopServices::setUrlHandler("file", &opened, "open");

    // Set before openRecordings makes the window, so the window talks to the private bus.
    sessionBus = bus.address();
    openRecordings();
    ASSERT_TRUE(rowsBecome(5));
    choose("Night 1");
    part<QPushButton>("ShowInFolderButton")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !files.calls.isEmpty(); }, kLimitMs));
    // The file manager's first argument is a list with the file's encoded URL.
    EXPECT_EQ(files.calls.first().arguments().value(0).toStringList(),
              QStringList{QString::fromUtf8(QUrl::fromLocalFile(file).toEncoded())});
    // When the file manager answers, no URL is opened directly.
    EXPECT_TRUE(opened.urls.isEmpty());

    // The file gone: its folder is opened.
    QFile::remove(file);
    part<QPushButton>("ShowInFolderButton")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.urls.isEmpty(); }, kLimitMs));
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(file).absolutePath())});
    // The file manager is not asked a second time.
    EXPECT_EQ(files.calls.size(), 1);
    // Removes the handler so it does not outlive `opened`.
    QDesktopServices::unsetUrlHandler("file");
}

// Clicking the switch enables and starts the watch timer and shows its next run; clicking again
// disables it.
TEST_F(RecordingsWindowTest, TheBackgroundSwitchEnablesAndDisablesTheTimerThroughSystemd) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << bus.error().toStdString();
    FakeSystemd systemd(bus.address());
    ASSERT_TRUE(systemd.registered);
    // Installs the watch units on the bus, with the timer disabled.
    systemd.installWatchUnits();
    // 2026-12-20 06:04 UTC.
    systemd.nextElapse = 1797746640000000ULL;
    userBus = bus.address();
    openRecordings();
    auto* toggle = part<QCheckBox>("BackgroundSwitch");
    auto* text = part<QLabel>("BackgroundStatus");
    // The switch is enabled only once systemd has answered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return toggle->isEnabled(); }, kLimitMs));
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(text->text(), "Switched off. No run yet.");
    // The accessible name prefixes the status with "Background runs: ".
    EXPECT_EQ(text->accessibleName(), "Background runs: Switched off. No run yet.");

    toggle->click();
    // The next run is shown in local time, so the expected text converts the UTC moment the same
    // way.
    const QString next =
        QDateTime(QDate(2026, 12, 20), QTime(6, 4), Qt::UTC).toLocalTime().toString("yyyy-MM-dd HH:mm");
    ASSERT_TRUE(QTest::qWaitFor([&] { return text->text() == "Next run: " + next + ". No run yet."; }, kLimitMs))
        << text->text().toStdString();
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(toggle->isEnabled());
    EXPECT_EQ(systemd.units["soramado-watch.timer"].fileState, "enabled");
    // The timer is started with job mode "replace" as well as enabled.
    EXPECT_TRUE(systemd.calls.contains("StartUnit soramado-watch.timer replace"));

    toggle->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return text->text() == "Switched off. No run yet."; }, kLimitMs))
        << text->text().toStdString();
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(systemd.units["soramado-watch.timer"].fileState, "disabled");
    // Neither click produced an error message.
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join('\n').toStdString();
}

TEST_F(RecordingsWindowTest, WithoutAUserSystemdTheSwitchIsOffAndSaysWhy) {
    // A bus with no systemd on it.
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << bus.error().toStdString();
    userBus = bus.address();
    openRecordings();
    auto* text = part<QLabel>("BackgroundStatus");
    // Without user systemd the switch is disabled and unchecked, and the status says why.
    ASSERT_TRUE(QTest::qWaitFor([&] { return text->text().startsWith("There is no user systemd here"); }, kLimitMs))
        << text->text().toStdString();
    EXPECT_FALSE(part<QCheckBox>("BackgroundSwitch")->isEnabled());
    EXPECT_FALSE(part<QCheckBox>("BackgroundSwitch")->isChecked());
}

// A missed episode and a background run that failed for want of the network: on top of the
// Recordings window, and told to the desktop once; the next start says nothing of them.
TEST_F(RecordingsWindowTest, AtStartMissedEpisodesAndAFailedBackgroundRunAreToldOnce) {
    // writeOneOfEach gives one missed episode, Morning Piano / Nocturne.
    writeOneOfEach();
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << bus.error().toStdString();
    FakeSystemd systemd(bus.address());
    ASSERT_TRUE(systemd.registered);
    systemd.installWatchUnits();
    // 2026-12-20 00:03:30 UTC.
    constexpr qulonglong kLastRun = 1797725010000000ULL;
    // The last trigger of the timer.
    systemd.units["soramado-watch.timer"].properties["LastTriggerUSec"] = kLastRun;
    systemd.units["soramado-watch.service"].properties = {
        {"Result", QStringLiteral("exit-code")}, {"ExecMainStatus", 3}, {"ExecMainExitTimestamp", kLastRun + 1}};
    userBus = bus.address();
    Attention desktop;
    // Set before makeWindow, so the window's notices go to `desktop`.
    notifier = &desktop;

    makeWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Recordings is not open at start; lookForNotices opens it when there is something to tell.
    EXPECT_EQ(window->recordingsWindow(), nullptr);
    window->lookForNotices();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->recordingsWindow() != nullptr; }, kLimitMs));
    auto* notice = part<QLabel>("Notice");
    EXPECT_TRUE(notice->isVisible());
    const QString at =
        QDateTime(QDate(2026, 12, 20), QTime(0, 3, 30), Qt::UTC).toLocalTime().toString("yyyy-MM-dd HH:mm");
    const QString expected =
        "This episode left the catalogue before it could be recorded:\nMorning Piano / Nocturne\n\n"
        "The last background run (" +
        at +
        "): failed: no network, or the catalogue failed (exit "
        "code 3). The episodes it did not record stay due.";
    EXPECT_EQ(notice->text(), expected);
    // Both findings go to the desktop in one notice, with the same body as the window.
    ASSERT_EQ(desktop.told.size(), 1u);
    EXPECT_EQ(desktop.told[0].summary, "Episodes were missed, and a background run failed");
    EXPECT_EQ(desktop.told[0].body, expected);

    // Closed, it is read; the next start has nothing new to say.
    window->recordingsWindow()->close();
    // Closing the window clears the notice.
    EXPECT_TRUE(notice->text().isEmpty());
    // A second check on the same library and bus stands for the next start.
    StartupCheck again(libraryPath(), userBus, std::chrono::seconds(1), std::chrono::seconds(5));
    int found = 0;
    bool done = false;
    QObject::connect(&again, &StartupCheck::found, [&] { ++found; });
    QObject::connect(&again, &StartupCheck::done, [&] { done = true; });
    again.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, kLimitMs));
    // Nothing found: the notices were marked as read, and the desktop heard nothing more.
    EXPECT_EQ(found, 0);
    EXPECT_EQ(desktop.told.size(), 1u);
}

#include "RecordingsWindowTest.moc"
