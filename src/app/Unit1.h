#pragma once

#include "app/FormEnvironment.h"

#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;

namespace Ui {
class TForm1;
}

namespace soramado {

struct AppState;
class FeedClient;
class FeedText;
struct SeriesRow;
struct EpisodeRow;
struct RecordingEnd;
struct RecordingOutcome;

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

private:
    void CheckVlcInstalled();
    void LoadKeywords();
    void DiscoverFfmpeg();

    void wireHandlers();
    void wireKeyboard();
    std::optional<FeedText> fetchFeed(const std::string& url);
    void showSeriesRows(const std::vector<SeriesRow>& rows);
    void showEpisodeRows(const std::vector<EpisodeRow>& rows);
    void setProgressMax(int max);
    void startRecording();
    void startFfplay();
    void startVlc();
    // A recording's end: the indicators stop; a recording that was not kept is reported.
    void recordingEnded(const QString& title, const RecordingOutcome& outcome);
    void announceRecordingEnd(const RecordingEnd& end);

    AppState& state_;
    FormEnvironment env_;
    std::unique_ptr<Ui::TForm1> ui;
    std::unique_ptr<FeedClient> IdHTTP1;
    QTimer Timer1;
    // The bar's maximum as the countdown reads it; the bar itself never gets 0, which Qt
    // would draw as a busy indicator.
    int progressMax_ = 100;
};

// The one main window of the process, set as soon as its construction begins.
extern TForm1* Form1;

// The row the user chose in a single-selection list, or -1.
int selectedRow(const QListWidget* list);

// A caption that sizes its label to the text, as auto-sized labels do.
void setCaption(QLabel* label, const QString& text);

}  // namespace soramado
