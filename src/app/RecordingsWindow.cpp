/*
 * The Recordings window: a table of the library's episodes, a switch for the background runs, and
 * a "Record now" run with one label and progress bar per recording slot. LibraryWatch reads the
 * library and sends its entries to showEntries, which updates the model; the table sees the model
 * through a sort/filter proxy. SystemdUserTimer reports and changes the background timer, and a 30
 * s timer asks it again. Reading the library and asking systemd go on only while the window is
 * visible: showEvent starts them and hideEvent stops them. The buttons act on the selected rows,
 * which are mapped from the proxy back to model entries; retry and skip are handed to the watch,
 * which changes the library.
 */
#include "app/RecordingsWindow.h"

#include "app/BackgroundRunText.h"
#include "app/HandlerGuard.h"
#include "app/LibraryWatch.h"
#include "app/RecordingsTableModel.h"
#include "app/ScreenReaderSupport.h"
#include "common/MessageSink.h"
#include "desktop/DbusFileManager.h"
#include "desktop/SystemdUserTimer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace soramado {

namespace {

// How often the switch's line asks systemd again while the window shows: the next run moves
// on, and a run may start or end.
constexpr std::chrono::seconds kSystemdPoll{30};

// The filter's entries: what it shows, and the state it keeps (empty: every state).
const std::pair<const char*, const char*> kStateFilters[] = {
    {"All states", ""},   {"Recorded", "recorded"}, {"Due", "due"},         {"Recording", "recording"},
    {"Failed", "failed"}, {"Missed", "missed"},     {"Skipped", "skipped"},
};

// The object name identifies the control. The accessible name gives screen readers a fuller
// sentence than the short label with its & mnemonic.
QPushButton* makeButton(const QString& text, const QString& name, const QString& spoken, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAccessibleName(spoken);
    return button;
}

// False for an empty list, so a button enabled through this stays disabled while nothing is
// chosen.
bool anyIn(const std::vector<EpisodeEntry>& entries, std::initializer_list<EpisodeState> states) {
    return std::any_of(entries.begin(), entries.end(), [&](const EpisodeEntry& e) {
        return std::find(states.begin(), states.end(), e.state) != states.end();
    });
}

QStringList idsOf(const std::vector<EpisodeEntry>& entries) {
    QStringList ids;
    for (const EpisodeEntry& e : entries) ids.append(e.info.id);
    return ids;
}

}  // namespace

// The proxy gets its source, sort role and filter role before buildControls hands it to the table.
// showBackgroundStatus then shows whatever status systemd_ holds before any answer arrives, and
// updateButtons disables the actions while nothing is selected.
RecordingsWindow::RecordingsWindow(RecordingsEnvironment environment, QWidget* parent)
    : QWidget(parent, Qt::Window), env_(std::move(environment)),
      watch_(new LibraryWatch(env_.libraryPath, env_.libraryPoll, env_.libraryBusyTimeout, this)),
      model_(new RecordingsTableModel(this)), shown_(new QSortFilterProxyModel(this)),
      fileManager_(new DbusFileManager(env_.sessionBus, env_.dbusTimeout, this)),
      systemd_(new SystemdUserTimer(env_.userBus, env_.dbusTimeout, this)), systemdPoll_(new QTimer(this)),
      run_(new RecordNowRun(this)) {
    setObjectName(QStringLiteral("RecordingsWindow"));
    setWindowTitle(QStringLiteral("Recordings"));
    setAccessibleName(QStringLiteral("Recordings"));
    resize(960, 560);
    shown_->setSourceModel(model_);
    shown_->setSortRole(RecordingsTableModel::kSortRole);
    // The filter matches the kStateRole text, the same words as the State column ("due", "failed",
    // …), in every column.
    shown_->setFilterRole(RecordingsTableModel::kStateRole);
    shown_->setSortCaseSensitivity(Qt::CaseInsensitive);
    buildControls();
    wireControls();
    showBackgroundStatus();
    updateButtons();
}

RecordingsWindow::~RecordingsWindow() = default;

void RecordingsWindow::buildControls() {
    auto* layout = new QVBoxLayout(this);

    notice_ = new QLabel(this);
    notice_->setObjectName(QStringLiteral("Notice"));
    notice_->setAccessibleName(QStringLiteral("Since you last looked"));
    notice_->setTextFormat(Qt::PlainText);
    notice_->setWordWrap(true);
    notice_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    notice_->setFrameShape(QFrame::StyledPanel);
    notice_->setMargin(6);
    notice_->setAutoFillBackground(true);
    // A fixed pale background together with black text, so the notice keeps the same colours
    // whatever the window palette is.
    QPalette attention = notice_->palette();
    attention.setColor(QPalette::Window, QColor(0xFF, 0xF4, 0xC2));
    attention.setColor(QPalette::WindowText, Qt::black);
    notice_->setPalette(attention);
    notice_->hide();
    layout->addWidget(notice_);

    background_ = new QCheckBox(QStringLiteral("Record followed series in the &background"), this);
    background_->setObjectName(QStringLiteral("BackgroundSwitch"));
    background_->setAccessibleName(QStringLiteral("Record followed series in the background"));
    backgroundText_ = new QLabel(this);
    backgroundText_->setObjectName(QStringLiteral("BackgroundStatus"));
    backgroundText_->setAccessibleName(QStringLiteral("Background runs"));
    backgroundText_->setTextFormat(Qt::PlainText);
    backgroundText_->setWordWrap(true);
    backgroundText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(background_);
    layout->addWidget(backgroundText_);

    auto* runRow = new QHBoxLayout;
    recordNow_ = makeButton(QStringLiteral("Record &now"), QStringLiteral("RecordNowButton"),
                            QStringLiteral("Record now: every new episode of the followed series"), this);
    stopRun_ = makeButton(QStringLiteral("Stop the r&un"), QStringLiteral("StopRunButton"),
                          QStringLiteral("Stop the run: what it records now stays due"), this);
    stopRun_->setEnabled(false);
    runStatus_ = new QLabel(this);
    runStatus_->setObjectName(QStringLiteral("RunStatus"));
    runStatus_->setAccessibleName(QStringLiteral("Record now"));
    runStatus_->setTextFormat(Qt::PlainText);
    runStatus_->setWordWrap(true);
    runStatus_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    runRow->addWidget(recordNow_);
    runRow->addWidget(stopRun_);
    runRow->addWidget(runStatus_, 1);
    layout->addLayout(runRow);
    // The per-slot label/bar pairs that showRunRow creates go into this layout.
    runRows_ = new QVBoxLayout;
    layout->addLayout(runRows_);

    auto* filterRow = new QHBoxLayout;
    auto* filterLabel = new QLabel(QStringLiteral("&Show:"), this);
    stateFilter_ = new QComboBox(this);
    stateFilter_->setObjectName(QStringLiteral("StateFilter"));
    stateFilter_->setAccessibleName(QStringLiteral("Show the episodes in state"));
    for (const auto& [text, state] : kStateFilters)
        stateFilter_->addItem(QString::fromLatin1(text), QString::fromLatin1(state));
    filterLabel->setBuddy(stateFilter_);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("RecordingsCount"));
    count_->setAccessibleName(QStringLiteral("Episodes shown"));
    count_->setTextFormat(Qt::PlainText);
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(stateFilter_);
    filterRow->addStretch(1);
    filterRow->addWidget(count_);
    layout->addLayout(filterRow);

    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("RecordingsTable"));
    table_->setAccessibleName(QStringLiteral("Recordings: press Enter to play the one chosen"));
    table_->setModel(shown_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSortingEnabled(true);
    table_->setWordWrap(false);
    table_->setTextElideMode(Qt::ElideMiddle);
    table_->setTabKeyNavigation(false);
    table_->setAlternatingRowColors(true);
    table_->verticalHeader()->hide();
    // One line a row, of the font's height, whatever script a title is in.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Six pixels over the font height leave a margin above and below the text.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->horizontalHeader()->setStretchLastSection(true);
    // Newest first by default. AirDay sorts by its YYYY-MM-DD text, so text order matches date
    // order for episodes whose id holds a day.
    table_->sortByColumn(RecordingsTableModel::AirDay, Qt::DescendingOrder);
    layout->addWidget(table_, 1);

    auto* buttons = new QHBoxLayout;
    play_ = makeButton(QStringLiteral("&Play"), QStringLiteral("PlayButton"),
                       QStringLiteral("Play the recording in the main window's player"), this);
    stop_ = makeButton(QStringLiteral("S&top"), QStringLiteral("StopButton"), QStringLiteral("Stop playback"), this);
    showInFolder_ = makeButton(QStringLiteral("Show in &folder"), QStringLiteral("ShowInFolderButton"),
                               QStringLiteral("Show the recording's file in its folder"), this);
    retry_ = makeButton(QStringLiteral("&Retry"), QStringLiteral("RetryButton"),
                        QStringLiteral("Retry: record the chosen episodes at the next run"), this);
    skip_ = makeButton(QStringLiteral("S&kip"), QStringLiteral("SkipButton"),
                       QStringLiteral("Skip: never record the chosen episodes"), this);
    for (QPushButton* button : {play_, stop_, showInFolder_, retry_, skip_}) buttons->addWidget(button);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("LibraryStatus"));
    status_->setAccessibleName(QStringLiteral("Library"));
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(status_);

    // Tab moves through the controls from top to bottom, from the switch through the run buttons
    // and filter to the table and then Play.
    setTabOrder(background_, recordNow_);
    setTabOrder(recordNow_, stopRun_);
    setTabOrder(stopRun_, stateFilter_);
    setTabOrder(stateFilter_, table_);
    setTabOrder(table_, play_);
}

void RecordingsWindow::wireControls() {
    MessageSink& messages = *env_.messages;
    // guarded turns a member handler into a slot that runs it inside runHandler with the window's
    // message sink. Stop playback is connected directly instead.
    auto guarded = [this, &messages](void (RecordingsWindow::*handler)()) {
        return [this, &messages, handler] { runHandler(messages, [this, handler] { (this->*handler)(); }); };
    };
    connect(play_, &QPushButton::clicked, this, guarded(&RecordingsWindow::playChosen));
    connect(stop_, &QPushButton::clicked, this, [this] { env_.stopPlaying(); });
    connect(showInFolder_, &QPushButton::clicked, this, guarded(&RecordingsWindow::showChosenInFolder));
    connect(retry_, &QPushButton::clicked, this, guarded(&RecordingsWindow::retryChosen));
    connect(skip_, &QPushButton::clicked, this, guarded(&RecordingsWindow::skipChosen));
    connect(table_, &QTableView::doubleClicked, this, guarded(&RecordingsWindow::playChosen));
    onEnterKey(table_, guarded(&RecordingsWindow::playChosen));
    // A selected row's state can change while a run writes, so the buttons follow both selection
    // and data changes.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateButtons(); });
    connect(model_, &QAbstractItemModel::dataChanged, this, [this] { updateButtons(); });
    connect(stateFilter_, &QComboBox::currentIndexChanged, this, [this] {
        const QString state = stateFilter_->currentData().toString();
        // The expression is anchored, so "due" keeps only rows whose state is exactly "due". An
        // empty entry clears the filter and shows every state. The count changes with the filter,
        // so it is written again.
        shown_->setFilterRegularExpression(state.isEmpty() ? QString() : u'^' + state + u'$');
        updateCount();
    });
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
    // Refresh restarts the watch so the library is read anew, and asks systemd again.
    new QShortcut(QKeySequence::Refresh, this, this, [this] {
        watch_->stop();
        watch_->start();
        systemd_->refresh();
    });

    connect(watch_, &LibraryWatch::entriesRead, this, &RecordingsWindow::showEntries);
    connect(watch_, &LibraryWatch::noLibrary, this, [this] {
        // The flag is set before showEntries so that its showProblem call reports the missing
        // file; the empty list removes every row.
        libraryMissing_ = true;
        showEntries({});
    });
    connect(watch_, &LibraryWatch::problem, this, &RecordingsWindow::showProblem);
    connect(watch_, &LibraryWatch::changeFailed, this,
            [this](const QString& message) { env_.messages->showMessage(message); });

    connect(recordNow_, &QPushButton::clicked, this, guarded(&RecordingsWindow::startRun));
    // This only asks the run to stop. Record now is enabled again in runFinished once finished
    // arrives.
    connect(stopRun_, &QPushButton::clicked, this, [this] {
        run_->stop();
        runStatus_->setText(QStringLiteral("Stopping\u2026"));
        stopRun_->setEnabled(false);
    });
    connect(run_, &RecordNowRun::rowStarted, this, &RecordingsWindow::showRunRow);
    connect(run_, &RecordNowRun::rowProgress, this, &RecordingsWindow::showRunProgress);
    connect(run_, &RecordNowRun::rowEnded, this, &RecordingsWindow::endRunRow);
    connect(run_, &RecordNowRun::said, this, &RecordingsWindow::sayOfRun);
    connect(run_, &RecordNowRun::finished, this, &RecordingsWindow::runFinished);

    // clicked fires only on a user click, not on setChecked in showBackgroundStatus. The switch
    // stays disabled until systemd's changed signal leads showBackgroundStatus to enable it again.
    connect(background_, &QCheckBox::clicked, this, [this](bool on) {
        background_->setEnabled(false);
        systemd_->setEnabled(on);
    });
    connect(systemd_, &SystemdUserTimer::changed, this, &RecordingsWindow::showBackgroundStatus);
    connect(systemd_, &SystemdUserTimer::failed, this,
            [this](const QString& message) { env_.messages->showMessage(message); });
    systemdPoll_->setInterval(kSystemdPoll);
    // The timer itself runs only between showEvent and hideEvent.
    connect(systemdPoll_, &QTimer::timeout, systemd_, &SystemdUserTimer::refresh);
}

void RecordingsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    watch_->start();
    systemd_->refresh();
    systemdPoll_->start();
}

void RecordingsWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Only a window that shows is kept current; showing it again reads everything anew.
    if (isVisible()) return;
    // A notice is read once.
    showNotice(QString());
    watch_->stop();
    systemdPoll_->stop();
}

void RecordingsWindow::showEntries(const std::vector<EpisodeEntry>& entries) {
    // Any entries mean the library exists again, so the "nothing recorded yet" line goes away.
    if (!entries.empty()) libraryMissing_ = false;
    // first is true when the model was empty, which includes the case where the library was
    // emptied earlier.
    const bool first = model_->rowCount() == 0;
    model_->setEntries(entries);
    // The columns fit what the first rows hold, the long texts cut to leave room for the rest
    // (each is whole in its tool tip); later rows keep them, so nothing moves while a run writes.
    if (first && model_->rowCount() > 0) {
        table_->resizeColumnsToContents();
        // Each long column is capped at a share of the visible width: with a 960-pixel viewport,
        // Series gets at most 160, Episode 240 and File 192.
        const int room = table_->viewport()->width();
        const std::pair<int, int> widest[] = {{RecordingsTableModel::Series, room / 6},
                                              {RecordingsTableModel::Episode, room / 4},
                                              {RecordingsTableModel::File, room / 5}};
        for (const auto& [column, most] : widest)
            table_->setColumnWidth(column, std::min(table_->columnWidth(column), most));
    }
    // A good read replaces any earlier problem line with the library's path, or with the
    // missing-library line.
    showProblem({});
    updateCount();
    updateButtons();
}

void RecordingsWindow::showProblem(const QString& problem) {
    if (!problem.isEmpty()) status_->setText(problem);
    else if (libraryMissing_)
        status_->setText(QStringLiteral("Nothing recorded yet: %1 does not exist.").arg(env_.libraryPath));
    else status_->setText(QStringLiteral("Library: %1").arg(env_.libraryPath));
    speakWithValue(status_);
}

void RecordingsWindow::updateCount() {
    const int all = model_->rowCount();
    const int visible = shown_->rowCount();
    // The count reads "N episode(s)" when the filter hides nothing, and "shown of all" when it
    // does: for example "3 of 12 episode(s)".
    count_->setText(visible == all ? QStringLiteral("%1 episode(s)").arg(all)
                                   : QStringLiteral("%1 of %2 episode(s)").arg(visible).arg(all));
    speakWithValue(count_);
}

std::vector<EpisodeEntry> RecordingsWindow::chosenEntries() const {
    // selectedRows gives one proxy index for each fully selected row. They are sorted by view row,
    // so the chosen entries follow the order shown, then mapped to source rows to read the model.
    // The entries are copies.
    QModelIndexList rows = table_->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<EpisodeEntry> chosen;
    for (const QModelIndex& row : rows) chosen.push_back(model_->entry(shown_->mapToSource(row).row()));
    return chosen;
}

void RecordingsWindow::updateButtons() {
    const std::vector<EpisodeEntry> chosen = chosenEntries();
    // Play needs exactly one recorded entry with a file, and Show in folder needs one with a file
    // in any state. Retry and Skip are enabled when at least one chosen entry is in a state they
    // apply to, even in a mixed selection.
    const bool oneFile = chosen.size() == 1 && !chosen.front().file.isEmpty();
    play_->setEnabled(oneFile && chosen.front().state == EpisodeState::Recorded);
    showInFolder_->setEnabled(oneFile);
    retry_->setEnabled(anyIn(chosen, {EpisodeState::Failed, EpisodeState::Missed, EpisodeState::Skipped}));
    skip_->setEnabled(anyIn(chosen, {EpisodeState::Pending, EpisodeState::Failed, EpisodeState::Missed}));
}

void RecordingsWindow::showBackgroundStatus() {
    const BackgroundTimerStatus& status = systemd_->status();
    // When systemd's state is not known, the switch shows off and cannot be used. While a change
    // is under way (busy), it stays disabled.
    const bool known = status.reach == BackgroundTimerStatus::Reach::Known;
    background_->setChecked(known && status.enabled);
    background_->setEnabled(known && !systemd_->busy());
    backgroundText_->setText(backgroundRunText(status));
    speakWithValue(backgroundText_);
}

void RecordingsWindow::showNotice(const QString& text) {
    // An empty text hides the notice, as hideEvent does.
    notice_->setText(text);
    notice_->setVisible(!text.isEmpty());
    if (!text.isEmpty()) speakWithValue(notice_);
}

void RecordingsWindow::startRun() {
    // A run in progress keeps its rows; only a new run clears the previous one's rows and lines.
    if (run_->running()) return;
    for (auto& [label, bar] : rows_) {
        // Deleting a widget also takes it out of runRows_.
        delete label;
        delete bar;
    }
    rows_.clear();
    runLines_.clear();
    // When the run does not start, the buttons and status stay as they were.
    if (!run_->start(env_.recordNow)) return;
    recordNow_->setEnabled(false);
    stopRun_->setEnabled(true);
    runStatus_->setText(QStringLiteral("Recording the followed series\u2026"));
    speakWithValue(runStatus_);
    // The run writes the library; the table follows it.
    watch_->start();
}

void RecordingsWindow::showRunRow(int slot, const QString& text, std::optional<int> expectedSeconds) {
    // Slots count from 0. Rows are created up to `slot`, so a slot that is reported before a lower
    // one still finds its row.
    while (static_cast<int>(rows_.size()) <= slot) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("RunRow%1").arg(rows_.size()));
        label->setTextFormat(Qt::PlainText);
        auto* bar = new QProgressBar(this);
        bar->setObjectName(QStringLiteral("RunBar%1").arg(rows_.size()));
        bar->setTextVisible(true);
        runRows_->addWidget(label);
        runRows_->addWidget(bar);
        rows_.emplace_back(label, bar);
    }
    auto [label, bar] = rows_[slot];
    label->setText(text);
    bar->setAccessibleName(text);
    // Without a known length the bar only says that it records.
    bar->setRange(0, expectedSeconds && *expectedSeconds > 0 ? *expectedSeconds : 0);
    bar->setValue(0);
    bar->setFormat(QStringLiteral("%v s"));
}

void RecordingsWindow::showRunProgress(int slot, double recordedSeconds) {
    // Progress for a slot with no row is ignored.
    if (slot < 0 || slot >= static_cast<int>(rows_.size())) return;
    QProgressBar* bar = rows_[slot].second;
    // The value is truncated to whole seconds and capped at the bar's maximum: with a busy bar the
    // maximum is 0, so it stays 0. A recording that runs past its expected length holds at full.
    bar->setValue(std::min(static_cast<int>(recordedSeconds), bar->maximum()));
}

void RecordingsWindow::endRunRow(int slot, const QString& text, bool kept) {
    if (slot < 0 || slot >= static_cast<int>(rows_.size())) return;
    auto [label, bar] = rows_[slot];
    label->setText(text);
    bar->setAccessibleName(text);
    // A 0..1 range gives a full bar for a kept recording and an empty one otherwise.
    bar->setRange(0, 1);
    bar->setValue(kept ? 1 : 0);
    bar->setFormat(kept ? QStringLiteral("done") : QStringLiteral("not kept"));
}

void RecordingsWindow::sayOfRun(const QString& text) {
    // The run's lines build up until the next startRun clears them.
    runLines_.append(text);
    runStatus_->setText(runLines_.join(u'\n'));
    speakWithValue(runStatus_);
}

void RecordingsWindow::runFinished(const QString& summary, bool) {
    // The summary comes after whatever the run said. The failed flag is not used here.
    runLines_.append(summary);
    runStatus_->setText(runLines_.join(u'\n'));
    speakWithValue(runStatus_);
    recordNow_->setEnabled(true);
    stopRun_->setEnabled(false);
}

// This blocks until the run's thread has ended.
void RecordingsWindow::stopRun() { run_->stopAndWait(); }

void RecordingsWindow::playChosen() {
    const std::vector<EpisodeEntry> chosen = chosenEntries();
    // Enter and double-click reach this method whether Play is enabled or not, so the conditions
    // are checked again.
    if (chosen.size() != 1 || chosen.front().state != EpisodeState::Recorded || chosen.front().file.isEmpty()) return;
    const EpisodeEntry& entry = chosen.front();
    // The file may have been moved or deleted after the library recorded it.
    if (!QFileInfo(entry.file).isFile()) {
        env_.messages->showMessage(
            QStringLiteral("The recording %1 is not there any more: it was moved or deleted.").arg(entry.file));
        return;
    }
    env_.play(entry);
}

void RecordingsWindow::showChosenInFolder() {
    const std::vector<EpisodeEntry> chosen = chosenEntries();
    if (chosen.size() != 1 || chosen.front().file.isEmpty()) return;
    const QFileInfo file(chosen.front().file);
    const QString folder = file.absolutePath();
    // A folder that is gone gets a message instead of an attempt to open it.
    if (!QFileInfo(folder).isDir()) {
        env_.messages->showMessage(QStringLiteral("The folder %1 is not there any more.").arg(folder));
        return;
    }
    const auto openFolder = [folder] { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
    // When only the file is missing, the folder is opened without asking the file manager to point
    // at the file.
    if (!file.isFile()) {
        openFolder();
        return;
    }
    // The file manager is asked to show the file itself, and is handed openFolder along with it.
    fileManager_->showItem(file.absoluteFilePath(), openFolder);
}

// The ids of every chosen row, in view order, including those whose state the button does not
// apply to.
void RecordingsWindow::retryChosen() { watch_->retry(idsOf(chosenEntries())); }

void RecordingsWindow::skipChosen() { watch_->skip(idsOf(chosenEntries())); }

}  // namespace soramado
