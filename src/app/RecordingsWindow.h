#pragma once

#include "app/RecordNowRun.h"
#include "library/EpisodeEntry.h"

#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QTimer;
class QVBoxLayout;

namespace soramado {

class DbusFileManager;
class LibraryWatch;
class MessageSink;
class RecordingsTableModel;
class SystemdUserTimer;

// What the Recordings window takes from the main window and the machine.
struct RecordingsEnvironment {
    QString libraryPath;
    // The session bus (the file manager) and the user bus (systemd); empty: none.
    QString sessionBus;
    QString userBus;
    MessageSink* messages = nullptr;
    // Plays a recorded episode's file through the main window's player, and stops it.
    std::function<void(const EpisodeEntry&)> play;
    std::function<void()> stopPlaying;
    // What "Record now" runs: a watch run of the followed series, as the background runs do.
    RecordNowRun::Setup recordNow;
    std::chrono::milliseconds libraryPoll{1000};
    std::chrono::milliseconds libraryBusyTimeout{1000};
    std::chrono::milliseconds dbusTimeout{5000};
};

// The library as a table (state, series, episode, air day, tries, file, length, last reason),
// sortable by each column and filtered by state, kept current while runs write to it; with
// Play, Show in folder, Retry and Skip for the chosen rows, and the switch for the background
// runs. A window of its own; nothing of it is placed on the main window.
class RecordingsWindow : public QWidget {
    Q_OBJECT

public:
    explicit RecordingsWindow(RecordingsEnvironment environment, QWidget* parent = nullptr);
    ~RecordingsWindow() override;

    // The episodes of the rows chosen, in the order shown.
    std::vector<EpisodeEntry> chosenEntries() const;

    // Says `text` on top of the window (what was missed, a background run that failed) until
    // the window is closed; empty: nothing.
    void showNotice(const QString& text);

    // Stops a "Record now" run and waits for it (its recordings are removed and stay due).
    void stopRun();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildControls();
    void wireControls();
    void showEntries(const std::vector<EpisodeEntry>& entries);
    void showProblem(const QString& problem);
    void updateButtons();
    void updateCount();
    void showBackgroundStatus();

    void startRun();
    void showRunRow(int slot, const QString& text, std::optional<int> expectedSeconds);
    void showRunProgress(int slot, double recordedSeconds);
    void endRunRow(int slot, const QString& text, bool kept);
    void sayOfRun(const QString& text);
    void runFinished(const QString& summary, bool failed);

    void playChosen();
    void showChosenInFolder();
    void retryChosen();
    void skipChosen();

    RecordingsEnvironment env_;
    LibraryWatch* watch_;
    RecordingsTableModel* model_;
    QSortFilterProxyModel* shown_;
    DbusFileManager* fileManager_;
    SystemdUserTimer* systemd_;
    QTimer* systemdPoll_;

    RecordNowRun* run_;

    QLabel* notice_ = nullptr;
    QCheckBox* background_ = nullptr;
    QLabel* backgroundText_ = nullptr;
    QPushButton* recordNow_ = nullptr;
    QPushButton* stopRun_ = nullptr;
    QLabel* runStatus_ = nullptr;
    QStringList runLines_;
    // A row of progress per recording the run makes at once: the episode, and its bar.
    QVBoxLayout* runRows_ = nullptr;
    std::vector<std::pair<QLabel*, QProgressBar*>> rows_;
    QComboBox* stateFilter_ = nullptr;
    QLabel* count_ = nullptr;
    QTableView* table_ = nullptr;
    QPushButton* play_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* showInFolder_ = nullptr;
    QPushButton* retry_ = nullptr;
    QPushButton* skip_ = nullptr;
    QLabel* status_ = nullptr;
    bool libraryMissing_ = false;
};

}  // namespace soramado
