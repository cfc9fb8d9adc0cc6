#include "app/Unit1.h"

#include "app/AppState.h"
#include "app/ClassicPalette.h"
#include "app/FeedFailureMessage.h"
#include "app/FirstPaint.h"
#include "app/FollowMenus.h"
#include "app/HandlerGuard.h"
#include "app/ListFrame.h"
#include "app/RecordingsWindow.h"
#include "app/ScreenReaderSupport.h"
#include "app/StartupCheck.h"
#include "app/WindowRecordingNote.h"
#include "catalogue/EpisodeList.h"
#include "catalogue/SeriesSearch.h"
#include "common/AppError.h"
#include "common/MessageSink.h"
#include "desktop/RecordingNotifier.h"
#include "feed/CurlLibrary.h"
#include "feed/FeedClient.h"
#include "feed/FeedRequestError.h"
#include "playback/AudioCheck.h"
#include "playback/Countdown.h"
#include "playback/RecordingThread.h"
#include "playback/StreamUrl.h"
#include "playback/ToolArguments.h"
#include "playback/ToolRun.h"
#include "playback/VlcPlayer.h"
#include "session/CatalogueSession.h"
#include "session/EpisodeRecording.h"
#include "startup/Startup.h"
#include "ui_Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace soramado {

TForm1* Form1 = nullptr;

namespace {

const QString kVlcMissingMessage = QStringLiteral(
    "このプログラムはVLCPlayer 64bit版がインストールされていることが動作のために必要です。"
    "インストール後に起動してください");

// List rows keep the fixed height of the original lists, whatever the font's metrics, and
// are as wide as the widest row, so that a list scrolls to the end of its longest one. The
// lists lay their rows out as uniform, asking for one row's size only: shaping 20,000 series
// titles one by one would take most of a second. The widest row is found from the advances
// of its characters instead, each measured once, which never comes out narrower than the
// shaped text by more than the margin added.
class FixedRowHeightDelegate : public QStyledItemDelegate {
public:
    FixedRowHeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QSize own = QStyledItemDelegate::sizeHint(option, index);
        const QFontMetrics metrics(option.font);
        if (option.font != measuredWith_) {
            advances_.clear();
            measuredWith_ = option.font;
        }
        const QString text = index.data().toString();
        int widest = 0;
        const QAbstractItemModel* model = index.model();
        for (int row = 0, rows = model->rowCount(index.parent()); row < rows; ++row)
            widest = std::max(
                widest, estimatedAdvance(metrics, model->index(row, index.column(), index.parent()).data().toString()));
        // Kerning and shaping may make a text a little wider than its characters' sum.
        widest += metrics.averageCharWidth();
        return {std::max(own.width(), own.width() - metrics.horizontalAdvance(text) + widest), height_};
    }

private:
    int estimatedAdvance(const QFontMetrics& metrics, const QString& text) const {
        int sum = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
            const char32_t code = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
            auto found = advances_.find(code);
            if (found == advances_.end())
                found = advances_.emplace(code, metrics.horizontalAdvance(text.mid(i, pair ? 2 : 1))).first;
            sum += found->second;
            if (pair) ++i;
        }
        return sum;
    }

    int height_;
    // Advances by character, for the font they were measured with.
    mutable std::unordered_map<char32_t, int> advances_;
    mutable QFont measuredWith_;
};

template <typename T>
void storeAt(std::vector<T>& list, std::size_t index, T value) {
    if (list.size() <= index) list.resize(index + 1);
    list[index] = std::move(value);
}

}  // namespace

int selectedRow(const QListWidget* list) {
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void setCaption(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
    speakWithValue(label);
}

TForm1::TForm1(AppState& state, FormEnvironment environment, QWidget* parent)
    : QWidget(parent), state_(state), env_(std::move(environment)), ui(std::make_unique<Ui::TForm1>()) {
    Form1 = this;
    ui->setupUi(this);
    setObjectName(QStringLiteral("Form1"));
    // The classic dialog colours, whatever the desktop theme's; the children inherit them.
    setPalette(classicWindowsPalette());
    setAutoFillBackground(true);

    for (QLabel* label : {ui->Label2, ui->Label4, ui->Label5, ui->Label6, ui->Label7, ui->Label8, ui->Label9})
        label->adjustSize();
    for (QListWidget* list : {ui->ListBox1, ui->ListBox2}) {
        list->setItemDelegate(new FixedRowHeightDelegate(19, list));
        new ListFrame(list);
    }
    // Digits and spaces take the font of the script run before them: without Tahoma, a run of
    // kana resolves to the CJK font, and the air dates of some rows would come out narrower
    // than those of the others. A list that names a Latin font next keeps Latin letters,
    // digits and spaces in one font in every row.
    for (QWidget* rows : std::initializer_list<QWidget*>{ui->ListBox1, ui->ListBox2, ui->ComboBox1}) {
        QFont font = rows->font();
        font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK JP")});
        rows->setFont(font);
    }
    // Feed text never reaches a label as markup.
    for (QLabel* label : findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
    // Bold red on silver; the disabled colours stay the window's, so a greyed button looks greyed.
    QPalette recordPalette = ui->RadioButton3->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        recordPalette.setColor(group, QPalette::WindowText, Qt::red);
        recordPalette.setColor(group, QPalette::ButtonText, Qt::red);
    }
    // A button fills its background with the Button colour, not Window's.
    recordPalette.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    recordPalette.setColor(QPalette::Button, QColor(0xC0, 0xC0, 0xC0));
    ui->RadioButton3->setPalette(recordPalette);
    ui->RadioButton3->setAutoFillBackground(true);

    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(1000);
    catalogue_ = std::make_unique<CatalogueSession>(env_.apiBaseUrl, *env_.trafficLog, env_.feedSettings,
                                                    CatalogueSession::StatusRule::AnyStatus);
    IdHTTP1 = &catalogue_->client();

    wireHandlers();
    // The TLS libraries the first search needs are loaded while the user reads the window.
    afterFirstPaint(this, [] { loadCurlLibraryAhead(); });

    try {
        CheckVlcInstalled();
        LoadKeywords();
        DiscoverFfmpeg();
    } catch (...) {
        // A window whose start-up failed is destroyed unfinished; it was never the main window.
        Form1 = nullptr;
        throw;
    }
}

TForm1::~TForm1() {
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::wireHandlers() {
    MessageSink& messages = *env_.messages;
    auto guarded = [this, &messages](void (TForm1::*handler)()) {
        return [this, &messages, handler] { runHandler(messages, [this, handler] { (this->*handler)(); }); };
    };
    connect(ui->Button1, &QPushButton::clicked, this, guarded(&TForm1::Button1Click));
    connect(ui->Button2, &QPushButton::clicked, this, guarded(&TForm1::Button2Click));
    connect(ui->ListBox2, &QListWidget::itemDoubleClicked, this, guarded(&TForm1::ListBox2DblClick));
    connect(ui->ListBox1, &QListWidget::itemDoubleClicked, this, guarded(&TForm1::ListBox1DblClick));
    connect(&Timer1, &QTimer::timeout, this, guarded(&TForm1::Timer1Timer));
    wireKeyboard();
    wireFollowing();
}

// What the window adds for following series and seeing the recordings is reached through the
// lists' context menus and a shortcut, never placed on its face.
void TForm1::wireFollowing() {
    new FollowMenus(ui->ListBox2, ui->ComboBox1, Following(env_.subscriptionsPath), *env_.messages,
                    [this] { showRecordings(); });
    auto* recordings = new QShortcut(FollowMenus::recordingsShortcut(), this);
    connect(recordings, &QShortcut::activated, this, &TForm1::showRecordings);
}

void TForm1::lookForNotices() {
    auto* check = new StartupCheck(env_.libraryPath, env_.userBus, std::chrono::seconds(1), env_.dbusTimeout, this);
    connect(check, &StartupCheck::done, check, &QObject::deleteLater);
    connect(check, &StartupCheck::found, this, [this](const StartupNotice& notice, const QString& unremembered) {
        showRecordings();
        QString text = notice.text();
        if (!unremembered.isEmpty())
            text +=
                QStringLiteral("\n\n(This could not be noted as read, so it will show again: %1)").arg(unremembered);
        recordingsWindow_->showNotice(text);
        if (env_.notifier) env_.notifier->attention({notice.summary(), notice.text()});
    });
    check->start();
}

void TForm1::showRecordings() {
    if (recordingsWindow_ == nullptr) {
        RecordingsEnvironment recordings;
        recordings.libraryPath = env_.libraryPath;
        recordings.sessionBus = env_.sessionBus;
        recordings.userBus = env_.userBus;
        recordings.dbusTimeout = env_.dbusTimeout;
        recordings.messages = env_.messages;
        recordings.play = [this](const EpisodeEntry& recording) {
            runHandler(*env_.messages, [&] { playRecording(recording); });
        };
        recordings.stopPlaying = [this] { runHandler(*env_.messages, [this] { Button2Click(); }); };
        // The same run as the background timer's: the settings' ffmpeg, else the one found
        // at start-up, and the music folder.
        RecorderSetup& setup = recordings.recordNow.recorder;
        const bool ownFfmpeg = env_.ffmpegPath.isEmpty() && !state_.FfmpegMissing;
        setup.tools = {ownFfmpeg ? state_.FfmpegPath : env_.ffmpegPath,
                       ownFfmpeg ? ffprobeBeside(state_.FfmpegPath) : env_.ffprobePath, env_.streamIoTimeout,
                       env_.endlessMargin};
        setup.libraryPath = env_.libraryPath;
        setup.subscriptionsPath = env_.subscriptionsPath;
        // A run that cannot have the lock soon says so, rather than hold the window's Stop.
        setup.lockWait = std::chrono::seconds(2);
        recordings.recordNow.watch = {env_.musicDir, env_.jobs, false};
        recordings.recordNow.apiBaseUrl = env_.apiBaseUrl;
        recordings.recordNow.feedSettings = env_.feedSettings;
        // A window of its own that goes with this one.
        recordingsWindow_ = new RecordingsWindow(std::move(recordings), this);
    }
    recordingsWindow_->show();
    recordingsWindow_->raise();
    recordingsWindow_->activateWindow();
}

// Enter does what a click or a double-click does. Results that arrive after a keyboard
// action take the focus, which is how a screen reader user hears of them; after the mouse,
// the focus stays where the user put it.
void TForm1::wireKeyboard() {
    MessageSink& messages = *env_.messages;
    auto run = [&messages](const std::function<void()>& handler) { runHandler(messages, handler); };

    auto* pointer = new PointerClickWatch(ui->Filter);
    connect(ui->Filter, &QPushButton::clicked, this, [this, pointer, run] {
        const bool byPointer = pointer->clickedByPointer();
        const bool listed = refillsWithRows(ui->ListBox2, [&] { run([this] { FilterClick(); }); });
        if (listed && !byPointer) focusFirstRow(ui->ListBox2);
    });
    onEnterKey(ui->Filter, [this] { ui->Filter->click(); });
    connect(ui->ComboBox1->lineEdit(), &QLineEdit::returnPressed, ui->Filter, &QPushButton::click);
    onEnterKey(ui->ListBox2, [this, run] {
        if (chooseCurrentRow(ui->ListBox2) < 0) return;
        if (refillsWithRows(ui->ListBox1, [&] { run([this] { ListBox2DblClick(); }); })) focusFirstRow(ui->ListBox1);
    });
    onEnterKey(ui->ListBox1, [this, run] {
        if (chooseCurrentRow(ui->ListBox1) < 0) return;
        run([this] { ListBox1DblClick(); });
    });
    labelComboBox(ui->ComboBox1);
}

// --- Start-up -----------------------------------------------------------------------------

void TForm1::CheckVlcInstalled() {
    if (!env_.vlcInstallDir().empty()) return;
    env_.messages->showMessage(kVlcMissingMessage);
    env_.requestQuit();
}

void TForm1::LoadKeywords() {
    const auto keywords = readKeywordFile(QDir(env_.workDir).filePath(QStringLiteral("keys.txt")));
    if (!keywords) return;
    ui->ComboBox1->addItems(*keywords);
    if (ui->ComboBox1->count() > 0) ui->ComboBox1->setCurrentIndex(0);
}

void TForm1::DiscoverFfmpeg() {
    const FfmpegLocation found = locateFfmpeg(
        env_.defaultFfmpegDir, QDir(env_.workDir).filePath(QStringLiteral("ffmpegdir.txt")), env_.ffmpegFolder);
    state_.FfmpegMissing = found.missing;
    if (!found.missing) {
        state_.FfmpegPath = found.ffmpegPath;
        state_.FfplayPath = found.ffplayPath;
        return;
    }
    ui->RadioButton3->setEnabled(false);
    ui->RadioButton2->setEnabled(false);
}

// --- Feeds --------------------------------------------------------------------------------

std::optional<FeedText> TForm1::fetchFeed(const std::function<FeedText()>& fetch) {
    try {
        return fetch();
    } catch (const FeedRequestError& failure) {
        env_.messages->showMessage(feedFailureMessage(failure, env_));
        return std::nullopt;
    }
}

void TForm1::FilterClick() {
    if (!state_.CornersLoaded) {
        state_.CornersText = FeedText();
        std::optional<FeedText> fetched = fetchFeed([this] { return catalogue_->newArrivals(); });
        if (!fetched) return;
        // A view of the feed the session keeps: the two share its bytes.
        state_.CornersText = std::move(*fetched);
        state_.CornersLoaded = true;
    }
    ui->ListBox2->clear();
    const SeriesSearchResult found = searchSeries(cornersSeries(), ui->ComboBox1->currentText(), env_.searchLimits);
    showSeriesRows(found.rows);
    if (found.error) throw *found.error;
    setCaption(ui->Label8, QString::number(ui->ListBox2->count()));
    // Screen readers read the count with the list.
    ui->ListBox2->setAccessibleDescription(ui->Label8->accessibleName());
    IdHTTP1->Disconnect();
}

const SeriesIndex& TForm1::cornersSeries() {
    if (!cornersSeries_ || !cornersSeries_->feed().sharesBytesWith(state_.CornersText))
        cornersSeries_.emplace(state_.CornersText);
    return *cornersSeries_;
}

void TForm1::showSeriesRows(const std::vector<SeriesRow>& rows) {
    for (std::size_t k = 0; k < rows.size(); ++k) {
        ui->ListBox2->addItem(rows[k].title);
        storeAt(state_.SiteIds, k, rows[k].siteId);
        storeAt(state_.CornerSiteIds, k, rows[k].cornerSiteId);
    }
}

void TForm1::ListBox2DblClick() {
    const int k = selectedRow(ui->ListBox2);
    if (k < 0 || static_cast<std::size_t>(k) >= state_.SiteIds.size()) return;
    state_.SeriesUrl = catalogue_->seriesUrl(state_.SiteIds[k], state_.CornerSiteIds[k]);
    listingSeries_ = {ui->ListBox2->item(k)->text(), state_.SiteIds[k], state_.CornerSiteIds[k]};
    Button1Click();
}

void TForm1::Button1Click() {
    std::optional<FeedText> fetched = fetchFeed([this] { return catalogue_->seriesAt(state_.SeriesUrl); });
    if (!fetched) return;
    state_.EpisodesText = std::move(*fetched);
    ui->ListBox1->clear();
    const EpisodeListResult listed = listEpisodes(state_.EpisodesText);
    showEpisodeRows(listed.rows);
    if (listed.error) throw *listed.error;
    IdHTTP1->Disconnect();
}

void TForm1::showEpisodeRows(const std::vector<EpisodeRow>& rows) {
    listedEpisodes_.clear();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        ui->ListBox1->addItem(rows[k].line);
        listedEpisodes_.push_back(catalogueEpisode(listingSeries_, rows[k]));
        storeAt(state_.EpisodeUrls, k, rows[k].streamUrl);
        storeAt(state_.EpisodeTitles, k, rows[k].title);
        storeAt(state_.EpisodeDurations, k, rows[k].durationSeconds);
    }
    // The countdown place shows the last duration worked out until an episode is started.
    const auto last =
        std::find_if(rows.rbegin(), rows.rend(), [](const EpisodeRow& row) { return row.durationSeconds.has_value(); });
    if (last == rows.rend()) return;
    state_.DurationSeconds = *last->durationSeconds;
    setCaption(ui->Label2, QString::number(state_.DurationSeconds));
    setProgressMax(state_.DurationSeconds);
}

void TForm1::setProgressMax(int max) {
    progressMax_ = max;
    ui->ProgressBar1->setMaximum(std::max(max, 1));
}

// --- Episode start, stop and countdown ----------------------------------------------------

void TForm1::ListBox1DblClick() {
    const int i = selectedRow(ui->ListBox1);
    if (i < 0 || static_cast<std::size_t>(i) >= state_.EpisodeUrls.size()) return;
    state_.CurrentUrl = state_.EpisodeUrls[i];
    state_.CurrentTitle = state_.EpisodeTitles[i];
    // Each episode counts down from its own length; one without a length of its own gets the
    // last one worked out.
    const std::int32_t duration = state_.EpisodeDurations[i].value_or(state_.DurationSeconds);
    setCaption(ui->Label2, QString::number(duration));
    setProgressMax(duration);
    // One check for every mode: an address from the feed reaches no program unless it is a
    // plain http(s) URL.
    if (!isPlayableStreamUrl(state_.CurrentUrl)) {
        env_.messages->showMessage(unplayableStreamMessage(state_.CurrentTitle));
        return;
    }

    if (ui->RadioButton3->isChecked()) {
        // The episode as the catalogue knows it, when the line is one of a listed series.
        std::optional<CatalogueEpisode> episode;
        if (static_cast<std::size_t>(i) < listedEpisodes_.size() && !listingSeries_.siteId.isEmpty() &&
            listedEpisodes_[i].info.streamUrl == state_.CurrentUrl)
            episode = listedEpisodes_[i];
        startRecording(duration, std::move(episode));
    } else if (ui->RadioButton2->isChecked()) startFfplay();
    else startVlc();
}

void TForm1::startRecording(std::int32_t slotSeconds, std::optional<CatalogueEpisode> episode) {
    state_.RecordArgs = recordArgs(state_.CurrentUrl, state_.CurrentTitle);
    setCaption(ui->Label9, QStringLiteral("Start"));
    ui->ActivityIndicator1->setAnimate(true);
    ui->ActivityIndicator1->setVisible(true);

    const RecordingTools tools{state_.FfmpegPath, ffprobeBeside(state_.FfmpegPath), env_.streamIoTimeout,
                               env_.endlessMargin};
    // The length the countdown shows bounds a stream that never ends, as the slot does on the
    // command line; without one only the longest recording does.
    const std::optional<double> slot = slotSeconds > 0 ? std::optional<double>(slotSeconds) : std::nullopt;
    RecordingRequest request =
        episode ? listedEpisodeRecording(tools, *episode, QDir::currentPath(), slot)
                : titleRecording(tools, state_.CurrentUrl, state_.CurrentTitle, QDir::currentPath(), slot);

    // The worker reports back through the application object, which outlives any window;
    // the window itself is looked up again on the UI thread.
    QPointer<TForm1> self(this);
    RecordingCallbacks callbacks;
    callbacks.execError = [self, title = state_.CurrentTitle] {
        QMetaObject::invokeMethod(
            qApp,
            [self, title] {
                if (!self) return;
                self->announceRecordingEnd({false, title, QStringLiteral("ffmpeg could not be started")});
                self->env_.messages->showMessage(QStringLiteral("exec error"));
            },
            Qt::QueuedConnection);
    };
    callbacks.finished = [self, title = state_.CurrentTitle, episode = std::move(episode),
                          libraryPath = env_.libraryPath](const RecordingOutcome& outcome) {
        // On the recording's thread: a library held by a run is waited for here.
        std::optional<QString> unnoted;
        if (episode) unnoted = noteWindowRecording(libraryPath, episode->info, outcome);
        QMetaObject::invokeMethod(
            qApp,
            [self, title, outcome, unnoted] {
                if (self) self->recordingEnded(title, outcome, unnoted);
            },
            Qt::QueuedConnection);
    };
    StartRecordingThread(recordings_, std::move(request), std::move(callbacks));
}

void TForm1::recordingEnded(const QString& title, const RecordingOutcome& outcome,
                            const std::optional<QString>& unnoted) {
    setCaption(ui->Label9, QString());
    ui->ActivityIndicator1->setAnimate(false);
    ui->ActivityIndicator1->setVisible(false);
    // Only a quit stops a recording, and the user asked for it.
    if (outcome.status == RecordingOutcome::Status::Stopped) return;
    const bool recorded = outcome.status == RecordingOutcome::Status::Recorded;
    announceRecordingEnd({recorded, outcome.filePath, outcome.reason});
    if (!recorded) env_.messages->showMessage(recordingFailedMessage(title, outcome.reason));
    if (unnoted) env_.messages->showMessage(*unnoted);
}

void TForm1::announceRecordingEnd(const RecordingEnd& end) {
    if (env_.notifier) env_.notifier->recordingEnded(end);
}

void TForm1::stopRecordings() {
    if (recordingsWindow_ != nullptr) recordingsWindow_->stopRun();
    recordings_.stopAll();
    recordings_.wait();
}

void TForm1::closeEvent(QCloseEvent* event) {
    const std::size_t running = recordings_.unfinished();
    if (running > 0) {
        const auto question = stopRecordingsQuestion(this, running);
        if (question->exec() != QMessageBox::Yes) {
            event->ignore();
            return;
        }
        stopRecordings();
    }
    event->accept();
}

std::unique_ptr<QMessageBox> stopRecordingsQuestion(QWidget* parent, std::size_t running) {
    auto box =
        std::make_unique<QMessageBox>(QMessageBox::Question, QApplication::applicationDisplayName(),
                                      QStringLiteral("%1 recording(s) in progress. Stop them and quit?").arg(running),
                                      QMessageBox::Yes | QMessageBox::No, parent);
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    return box;
}

void TForm1::playRecording(const EpisodeEntry& recording) {
    state_.CurrentUrl = QString::fromUtf8(QUrl::fromLocalFile(recording.file).toEncoded());
    state_.CurrentTitle = recording.info.episodeTitle;
    const std::int32_t duration =
        recording.seconds ? static_cast<std::int32_t>(std::lround(*recording.seconds)) : state_.DurationSeconds;
    setCaption(ui->Label2, QString::number(duration));
    setProgressMax(duration);
    startVlc();
}

void TForm1::startFfplay() {
    QString error;
    if (!RunToolShown(state_.FfplayPath, ffplayArgs(state_.FfplayArgs, state_.CurrentUrl, env_.streamIoTimeout),
                      &error)) {
        env_.messages->showMessage(QStringLiteral("exec error"));
        return;
    }
    // ffplay gives up on a stream it cannot open with 0; only what it wrote tells.
    if (!error.isEmpty()) env_.messages->showMessage(playFailedMessage(state_.CurrentTitle, error));
}

void TForm1::startVlc() {
    ui->Button2->setEnabled(true);
    // One stream at a time: a player still running would be out of reach of "Stop".
    if (state_.CurrentPlayer) {
        state_.CurrentPlayer->Stop();
        state_.CurrentPlayer.reset();
    }
    state_.CurrentPlayer =
        std::make_unique<VlcPlayer>(state_.CurrentUrl.toStdString(), *env_.messages, env_.vlcInstallDir());
    if (!state_.CurrentPlayer->hasPlayer()) return;
    state_.CurrentPlayer->Play();
    Timer1.start();
}

void TForm1::Button2Click() {
    if (state_.CurrentPlayer && state_.CurrentPlayer->hasPlayer()) {
        state_.CurrentPlayer->Stop();
        state_.CurrentPlayer.reset();
    }
    Timer1.stop();
}

void TForm1::Timer1Timer() {
    const CountdownTick tick = countdownTick(ui->Label2->text(), progressMax_);
    ui->ProgressBar1->setValue(tick.position);
    setCaption(ui->Label6, tick.hours);
    setCaption(ui->Label4, tick.minutes);
    setCaption(ui->Label5, tick.seconds);
    if (tick.stopTimer) Timer1.stop();
    setCaption(ui->Label2, tick.label2);
}

}  // namespace soramado
