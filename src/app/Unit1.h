#pragma once

#include "app/FormEnvironment.h"
#include "catalogue/SeriesIndex.h"
#include "playback/RecordingJobs.h"
#include "session/CatalogueEpisode.h"

#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCloseEvent;
class QLabel;
class QListWidget;
class QMessageBox;

namespace Ui {
class TForm1;
}

namespace soramado {

struct AppState;
class CatalogueSession;
class FeedClient;
class FeedText;
struct RecordingEnd;
struct EpisodeEntry;
class RecordingsWindow;

// The main window. Its handlers read the controls, hand the values to the catalogue and
// playback code, and write the results back; they may throw, and the connections made in
// the constructor send what leaves them to the default error report.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    // Builds the controls, then runs the start-up steps: VLC check, keywords, ffmpeg.
    TForm1(AppState& state, FormEnvironment environment, QWidget* parent = nullptr);
    ~TForm1() override;

    void FilterClick();
    void ListBox2DblClick();
    void Button1Click();
    void ListBox1DblClick();
    void Button2Click();
    void Timer1Timer();

    QTimer* timer() { return &Timer1; }

    // Recordings started from this window that have not ended yet.
    std::size_t recordingsInProgress() const { return recordings_.unfinished(); }
    // Ends every recording as a failed one ends (ffmpeg ended, temporary files removed) and
    // returns once they have all ended. For a quit that asks nobody: a signal, the session's end.
    void stopRecordings();

    // Looks, without waiting, for missed episodes and failed background runs not told yet; when
    // there are any, the Recordings window opens with them on top and the desktop is told once.
    void lookForNotices();
    // Opens the Recordings window (made at the first call), above the others.
    void showRecordings();
    // The Recordings window, once opened.
    RecordingsWindow* recordingsWindow() const { return recordingsWindow_; }
    // Plays a recording's file as VLC mode plays an episode: what plays stops, the countdown
    // runs from the recording's length, and "Stop" ends it. The mode buttons are not read: a
    // recording is played, never recorded again.
    void playRecording(const EpisodeEntry& recording);

protected:
    // With recordings running, closing asks first; the default answer keeps the window open.
    void closeEvent(QCloseEvent* event) override;

private:
    void CheckVlcInstalled();
    void LoadKeywords();
    void DiscoverFfmpeg();

    void wireHandlers();
    void wireKeyboard();
    void wireFollowing();
    // What `fetch` gave, or nothing when the request failed, which is reported.
    std::optional<FeedText> fetchFeed(const std::function<FeedText()>& fetch);
    // The index of the kept CornersText, read at the first search over it.
    const SeriesIndex& cornersSeries();
    void showSeriesRows(const std::vector<SeriesRow>& rows);
    void showEpisodeRows(const std::vector<EpisodeRow>& rows);
    void setProgressMax(int max);
    // `slotSeconds`: the length the countdown starts from; 0 when none is known.
    // `episode`: the listed episode it is, noted in the library once recorded.
    void startRecording(std::int32_t slotSeconds, std::optional<CatalogueEpisode> episode);
    void startFfplay();
    void startVlc();
    // A recording's end: the indicators stop; a recording that was not kept is reported.
    void recordingEnded(const QString& title, const RecordingOutcome& outcome, const std::optional<QString>& unnoted);
    void announceRecordingEnd(const RecordingEnd& end);

    AppState& state_;
    FormEnvironment env_;
    std::unique_ptr<Ui::TForm1> ui;
    // The catalogue this window reads; IdHTTP1 is its client.
    std::unique_ptr<CatalogueSession> catalogue_;
    // What a search reads of CornersText, read from it once: searches run over the titles alone.
    std::optional<SeriesIndex> cornersSeries_;
    FeedClient* IdHTTP1 = nullptr;
    QTimer Timer1;
    // The bar's maximum as the countdown reads it; the bar itself never gets 0, which Qt
    // would draw as a busy indicator.
    int progressMax_ = 100;
    RecordingsWindow* recordingsWindow_ = nullptr;
    // The series whose episodes are being listed, and the episodes listed, line by line: what
    // a recording of one notes in the library.
    SeriesRow listingSeries_;
    std::vector<CatalogueEpisode> listedEpisodes_;
    // Last, so that it goes first: the recordings are stopped and joined while the window is whole.
    RecordingJobs recordings_;
};

// The question asked before a window with `running` recordings closes; Yes stops them.
// No, the default, keeps the window open.
std::unique_ptr<QMessageBox> stopRecordingsQuestion(QWidget* parent, std::size_t running);

// The one main window of the process, set as soon as its construction begins. The message
// boxes take it as their parent.
extern TForm1* Form1;

// The row the user chose in a single-selection list, or -1.
int selectedRow(const QListWidget* list);

// A caption that sizes its label to the text, as auto-sized labels do.
void setCaption(QLabel* label, const QString& text);

}  // namespace soramado
