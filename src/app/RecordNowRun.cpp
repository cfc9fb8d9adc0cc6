/*
 * Runs one watch pass of the recorder on a worker thread and turns what it reports into signals on
 * this object's thread. start() launches the thread with a CatalogueSession and a Recorder that
 * reads stop_. QueuedObserver wraps each run event in a closure, and deliver() queues it back
 * here. When the pass returns or throws, a summary and a failure flag are queued to ended(), which
 * joins the thread and emits finished. stop() only sets the flag, while stopAndWait() and the
 * destructor also join.
 */
#include "app/RecordNowRun.h"

#include "common/AppError.h"
#include "feed/SilentTrafficLog.h"
#include "recorder/RecorderError.h"
#include "recorder/RunObserver.h"
#include "session/CatalogueSession.h"

#include <QMetaObject>

#include <exception>
#include <utility>

namespace soramado {

namespace {

// Gives "Series: Episode", with " (day)" added only when airDay is set, e.g. "A: B (Mon)" or just
// "A: B".
QString episodeText(const CatalogueEpisode& episode) {
    const QString day = episode.airDay.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(episode.airDay);
    return QStringLiteral("%1: %2%3").arg(episode.info.seriesTitle, episode.info.episodeTitle, day);
}

// Turns the run's events into the window's signals; every one crosses to the window's thread.
class QueuedObserver : public RunObserver {
public:
    explicit QueuedObserver(std::function<void(std::function<void(RecordNowRun&)>)> deliver)
        : deliver_(std::move(deliver)) {}

    void subscriptionPassedOver(const QString& path, const BadSubscription& line) override {
        say(QStringLiteral("Line %1 of %2 is passed over: %3").arg(line.line).arg(path, line.error.message()));
    }
    void waitingForLock(const QString& busyMessage) override {
        say(QStringLiteral("Waiting for another run to end: %1").arg(busyMessage));
    }
    void seriesUnreadable(const SeriesFailure& failure) override {
        say(QStringLiteral("The episodes of %1 could not be read: %2")
                .arg(failure.series.title, failure.error.message()));
    }
    void episodesMissed(const std::vector<MissedEpisode>& missed) override {
        for (const MissedEpisode& episode : missed)
            say(QStringLiteral("Missed: %1: %2 left the catalogue before it was recorded")
                    .arg(episode.info.seriesTitle, episode.info.episodeTitle));
    }
    void episodeHeldBack(const CatalogueEpisode& episode, const UnreadRecording& file) override {
        say(QStringLiteral("%1 waits for the next run: %2 may be its recording and could not be read")
                .arg(episodeText(episode), file.file));
    }

    // Text and duration are captured by value because the closure runs later on the window's
    // thread, after the episode reference is gone.
    void recordingStarted(int slot, const CatalogueEpisode& episode) override {
        deliver_([slot, text = episodeText(episode), seconds = episode.durationSeconds](RecordNowRun& run) {
            emit run.rowStarted(slot, text, seconds);
        });
    }
    void recordingProgress(int slot, const RecordingProgress& progress) override {
        deliver_(
            [slot, seconds = progress.recordedSeconds](RecordNowRun& run) { emit run.rowProgress(slot, seconds); });
    }
    // Only a recorded episode ends its row with kept set to true.
    void recorded(int slot, const CatalogueEpisode& episode, const RecordingOutcome& outcome) override {
        rowEnded(slot, QStringLiteral("Recorded %1 to %2").arg(episodeText(episode), outcome.filePath), true);
    }
    void recordingFailed(int slot, const CatalogueEpisode& episode, FailureCause, const QString& reason) override {
        rowEnded(slot, QStringLiteral("Not recorded: %1: %2").arg(episodeText(episode), reason), false);
    }
    void recordingStopped(int slot, const CatalogueEpisode& episode) override {
        rowEnded(slot, QStringLiteral("Stopped: %1; due again at the next run").arg(episodeText(episode)), false);
    }
    // Only the final failure to note a recording is reported; earlier attempts stay silent.
    void recordingUnnoted(const CatalogueEpisode& episode, const QString& file, const QString& error,
                          bool final) override {
        if (final)
            say(QStringLiteral("%1 was recorded to %2, but the library could not note it: %3")
                    .arg(episodeText(episode), file, error));
    }
    void everyTryFailedAlike() override {
        say(
            QStringLiteral("Every recording failed the same way, most likely the stream server's fault: no try was "
                           "counted against the episodes."));
    }

private:
    void say(const QString& text) {
        deliver_([text](RecordNowRun& run) { emit run.said(text); });
    }
    void rowEnded(int slot, const QString& text, bool kept) {
        deliver_([slot, text, kept](RecordNowRun& run) { emit run.rowEnded(slot, text, kept); });
    }

    std::function<void(std::function<void(RecordNowRun&)>)> deliver_;
};

// Zero keywords wins first, then an empty wanted list; otherwise e.g. 2 recorded, 1 failed and
// stopped gives "2 recorded, 1 failed, stopped: the rest is due at the next run."
QString summaryOf(const RunReport& report) {
    if (report.keywords == 0)
        return report.badSubscriptions.empty()
                   ? QStringLiteral("No series followed yet: follow one from the series list's menu first.")
                   : QStringLiteral(
                         "No followed keyword can be used: every line of the subscriptions was passed over.");
    const RecordingTally& tally = report.recordings;
    if (report.wanted.empty()) return QStringLiteral("Nothing new to record.");
    QString text = QStringLiteral("%1 recorded, %2 failed").arg(tally.recorded).arg(tally.failed);
    if (tally.stopped) text += QStringLiteral(", stopped: the rest is due at the next run");
    return text + u'.';
}

}  // namespace

RecordNowRun::RecordNowRun(QObject* parent) : QObject(parent) {}

RecordNowRun::~RecordNowRun() { stopAndWait(); }

// Blocks the caller until the recorder notices stop_ and the worker returns.
void RecordNowRun::stopAndWait() {
    stop();
    if (worker_.joinable()) worker_.join();
}

void RecordNowRun::deliver(std::function<void(RecordNowRun&)> event) {
    // This object outlives the worker (the destructor joins it); an event still queued when it
    // goes is dropped with it.
    QMetaObject::invokeMethod(
        this, [this, event = std::move(event)] { event(*this); }, Qt::QueuedConnection);
}

bool RecordNowRun::start(Setup setup) {
    // One run at a time: a worker that has returned but is not yet joined by ended() still refuses
    // a new start.
    if (worker_.joinable()) return false;
    // Cleared so that a stop asked for during an earlier run does not end this one at once.
    stop_ = false;
    worker_ = std::thread([this, setup = std::move(setup)] {
        QString summary;
        // Stays true unless watch() returns, so every caught exception reports a failed run.
        bool failed = true;
        try {
            SilentTrafficLog log;
            CatalogueSession session(setup.apiBaseUrl, log, setup.feedSettings,
                                     CatalogueSession::StatusRule::SuccessOnly);
            QueuedObserver observer([this](std::function<void(RecordNowRun&)> event) { deliver(std::move(event)); });
            const RunReport report = Recorder(setup.recorder, session, observer, &stop_).watch(setup.watch);
            summary = summaryOf(report);
            // A run that was only stopped does not count as failed; a failed recording or an
            // unreadable series does.
            failed = report.recordings.failed > 0 || !report.seriesFailures.empty();
        } catch (const RecorderError& error) {
            // A busy lock gets a sentence naming the other kinds of run that hold it.
            summary = error.kind() == RecorderErrorKind::LockBusy
                          ? QStringLiteral("Another run is recording (a background run or soramado-cli watch): %1")
                                .arg(error.message())
                          : error.message();
        } catch (const AppError& error) {
            summary = error.message();
        } catch (const std::exception& error) {
            summary = QString::fromUtf8(error.what());
        }
        // Queued on every path the try covers, so finished follows each start that returned true.
        deliver([summary, failed](RecordNowRun& run) { run.ended(summary, failed); });
    });
    return true;
}

void RecordNowRun::stop() { stop_ = true; }

void RecordNowRun::ended(const QString& summary, bool failed) {
    // The worker has nothing left to do but return.
    if (worker_.joinable()) worker_.join();
    emit finished(summary, failed);
}

}  // namespace soramado
