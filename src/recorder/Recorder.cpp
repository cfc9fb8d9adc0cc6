#include "recorder/Recorder.h"

#include "common/AppError.h"
#include "library/Library.h"
#include "podcast/PublishFeeds.h"
#include "recorder/CatalogueReading.h"
#include "recorder/LibraryBackups.h"
#include "recorder/LibraryHold.h"
#include "recorder/RecordedFiles.h"
#include "recorder/RecordingRunner.h"
#include "recorder/RunObserver.h"
#include "recorder/RunPreparation.h"
#include "recorder/RunStopped.h"
#include "recorder/SubscriptionKeywords.h"
#include "recorder/WatchPlan.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <iterator>
#include <set>
#include <utility>

namespace soramado {

namespace {

// Where the episode's recording already is: on disk under the target folder, else where the
// library says it was recorded, when that file is still there; empty when nowhere.
QString recordedFile(Library& library, const RecordingsOnDisk& onDisk, const QString& id) {
    if (const auto disk = onDisk.byEpisode.find(id); disk != onDisk.byEpisode.end()) return disk->second.file;
    const auto entry = library.entry(id);
    if (entry && entry->state == EpisodeState::Recorded && QFileInfo(entry->file).isFile()) return entry->file;
    return {};
}

// The podcast feeds follow the library, when an address for them is set. Every run that records
// writes them, whatever it changed: an unchanged feed is left untouched, and a recording the
// user removed drops out.
QStringList feedProblemsAfterRun(const RecorderSetup& setup, Library& library) {
    QStringList problems;
    publishFeedsAfterRun(library, {setup.feedBaseUrl, setup.musicFolder, setup.subscriptionsPath},
                         [&](const QString& problem) { problems << problem; });
    return problems;
}

// Names every file whose tags could not be read, then leaves out of `episodes` those such a
// file may be the recording of; the number left out.
int holdBackUnread(const RecordingsOnDisk& onDisk, const QString& into, std::vector<CatalogueEpisode>& episodes,
                   RunObserver& observer) {
    for (const UnreadRecording& file : onDisk.unread) observer.recordingUnread(file);
    for (const UnreadRecording& file : onDisk.unusable) observer.recordingUnusable(file);
    return static_cast<int>(std::erase_if(episodes, [&](const CatalogueEpisode& episode) {
        const UnreadRecording* file = unreadFileOf(onDisk, into, episode);
        if (file != nullptr) observer.episodeHeldBack(episode, *file);
        return file != nullptr;
    }));
}

// A copy of the library beside it after a run that changed it; a failure is told, not fatal.
void backUpIfChanged(Library& library, const RecorderSetup& setup, RunObserver& observer) {
    if (!library.changedSinceOpen()) return;
    try {
        backUpLibrary(library, setup.library.clock());
    } catch (const AppError& error) {
        observer.libraryBackupFailed(error.message());
    }
}

}  // namespace

Recorder::Recorder(RecorderSetup setup, CatalogueSession& catalogue, RunObserver& observer,
                   const std::atomic_bool* stop)
    : setup_(std::move(setup)), catalogue_(catalogue), observer_(observer), stop_(stop) {}

RunReport Recorder::watch(const WatchRequest& request) {
    RunReport report;
    untilStopped(report, [&] { watchInto(request, report); });
    return report;
}

RunReport Recorder::record(const RecordRequest& request) {
    RunReport report;
    untilStopped(report, [&] { recordInto(request, report); });
    return report;
}

template <typename Run>
void Recorder::untilStopped(RunReport& report, Run run) {
    try {
        run();
    } catch (const RunStopped&) {
        // Stopped while it waited: nothing was recorded, and what it had read is not noted.
        report.recordings.stopped = true;
    }
}

void Recorder::watchInto(const WatchRequest& request, RunReport& report) {
    FollowedKeywords followed = followedKeywords(setup_.subscriptionsPath);
    for (const BadSubscription& line : followed.passedOver)
        observer_.subscriptionPassedOver(setup_.subscriptionsPath, line);
    report.badSubscriptions = std::move(followed.passedOver);
    report.keywords = static_cast<int>(followed.keywords.size());
    if (followed.keywords.isEmpty()) return;

    const bool recording = !request.dryRun;
    LibraryHold hold(setup_, recording, observer_, stop_);
    Library& library = hold.library();
    if (!recording) {
        watchWith(library, followed, request, report);
        return;
    }
    // Every run that records leaves its row, a failed one too: silence must show.
    const QDateTime started = setup_.library.clock();
    QElapsedTimer timer;
    timer.start();
    try {
        watchWith(library, followed, request, report);
    } catch (const AppError& error) {
        noteRunAndAlerts(library, report, started, timer.elapsed(), error.message());
        throw;
    } catch (const RecorderError& error) {
        noteRunAndAlerts(library, report, started, timer.elapsed(), error.message());
        throw;
    }
    noteRunAndAlerts(library, report, started, timer.elapsed(), {});
}

void Recorder::watchWith(Library& library, FollowedKeywords& followed, const WatchRequest& request, RunReport& report) {
    const bool recording = !request.dryRun;
    QString whyGone;
    if (recording) {
        checkCanRecord(setup_.tools, request.into);
        cleanUpAfterDeadRuns(library, request.into, setup_.tools, observer_, stop_);
        // The machine was off or asleep, or the timer stopped: what left meanwhile left unseen.
        const std::optional<RunRecord> previous = library.lastRun();
        if (previous && previous->started.secsTo(setup_.library.clock()) > setup_.longGap.count())
            whyGone = QStringLiteral("not running");
    }
    const auto onDisk = recordingsOnDisk(request.into, setup_.tools.ffprobePath, library, recording, stop_);
    for (BadSubscription& line : passOverRunawayKeywords(catalogue_, followed)) {
        observer_.subscriptionPassedOver(setup_.subscriptionsPath, line);
        report.badSubscriptions.push_back(std::move(line));
    }
    WatchPlan plan = planWatch(catalogue_, library, followed.keywords, recording, onDisk.byEpisode, whyGone);
    report.catalogueRead = true;
    report.keywordMatches = std::move(plan.keywordMatches);
    for (const SeriesFailure& failure : plan.seriesFailures) observer_.seriesUnreadable(failure);
    report.heldBack = holdBackUnread(onDisk, request.into, plan.wanted, observer_);
    if (!plan.missed.empty()) observer_.episodesMissed(plan.missed);
    if (!plan.republished.empty()) observer_.episodesRepublished(plan.republished);
    report.series = std::move(plan.series);
    report.seriesFailures = std::move(plan.seriesFailures);
    report.wanted = std::move(plan.wanted);
    report.missed = std::move(plan.missed);
    report.republished = std::move(plan.republished);
    if (!recording) return;

    noteRemoved(report, noteDeletedRecordings(library, request.into, onDisk.byEpisode));
    // Keeping runs before the recordings too, so that what it frees counts for the disk floor.
    const KeepingRules rules{library.keepings(), setup_.keeping};
    const auto keep = [&] {
        KeepingOutcome kept = applyKeeping(library, report.series, followed.keywords, rules, request.into,
                                           setup_.tools.ffprobePath, setup_.library.clock());
        for (const UndeletedRecording& file : kept.undeleted) observer_.recordingNotDeleted(file);
        report.undeleted.insert(report.undeleted.end(), kept.undeleted.begin(), kept.undeleted.end());
        noteRemoved(report, std::move(kept.removed));
    };
    keep();
    // Run even with nothing to record: a stop asked for meanwhile is still reported.
    RecordingRunner runner(library, setup_.tools, observer_, stop_, request.jobs, setup_.disk, setup_.keepAwake);
    report.recordings = runner.run(report.wanted, request.into, RecordingRequest::Existing::Numbered);
    keep();
    report.feedProblems = feedProblemsAfterRun(setup_, library);
    backUpIfChanged(library, setup_, observer_);
}

void Recorder::noteRemoved(RunReport& report, std::vector<RemovedRecording> removed) {
    if (removed.empty()) return;
    observer_.recordingsRemoved(removed);
    report.removed.insert(report.removed.end(), std::make_move_iterator(removed.begin()),
                          std::make_move_iterator(removed.end()));
}

void Recorder::noteRunAndAlerts(Library& library, RunReport& report, const QDateTime& started, qint64 elapsedMs,
                                const QString& error) {
    RunRecord run;
    run.started = started;
    run.seconds = static_cast<double>(elapsedMs) / 1000.0;
    run.reachedCatalogue = report.catalogueRead;
    run.recorded = report.recordings.recorded;
    run.failedEpisode = report.recordings.failedEpisode;
    run.failedOther = report.recordings.failed - report.recordings.failedEpisode;
    run.seriesUnread = static_cast<int>(report.seriesFailures.size());
    run.stopped = report.recordings.stopped;
    run.error = error;
    if (report.recordings.diskLow) {
        run.diskFree = report.recordings.diskLow->freeBytes;
        run.diskFloor = report.recordings.diskLow->floorBytes;
    }
    try {
        // Noted with the run's row, after the backup: a run that changed no episode leaves none.
        if (!report.keywordMatches.empty()) library.noteKeywordMatches(report.keywordMatches, setup_.library.clock());
        library.noteRun(run);
        const QDateTime now = setup_.library.clock();
        report.alerts = alertsToTell(library, currentAlerts(library, now, setup_.alerts), now);
    } catch (const AppError&) {
        // A library that cannot take the row says so by itself: the run's own failure, or the next
        // run's, tells of it.
        if (error.isEmpty()) throw;
        return;
    }
    if (!report.alerts.empty()) observer_.alertsRaised(report.alerts);
}

void Recorder::recordInto(const RecordRequest& request, RunReport& report) {
    LibraryHold hold(setup_, true, observer_, stop_);
    Library& library = hold.library();
    checkCanRecord(setup_.tools, request.into);
    cleanUpAfterDeadRuns(library, request.into, setup_.tools, observer_, stop_);

    std::vector<SeriesRow> candidates;
    if (request.series) candidates.push_back(seriesWithIds(catalogue_, request.series->first, request.series->second));
    else candidates = seriesMatching(catalogue_, QStringLiteral("(?s)."));
    report.catalogueRead = true;

    std::set<QString> missing(request.episodeIds.begin(), request.episodeIds.end());
    std::vector<CatalogueEpisode> found;
    for (const SeriesRow& row : candidates) {
        if (missing.empty()) break;
        for (CatalogueEpisode& episode : seriesEpisodes(catalogue_, row))
            if (missing.erase(episode.info.id)) found.push_back(std::move(episode));
    }
    for (const QString& id : missing) {
        observer_.episodeNotFound(id);
        report.notFound << id;
    }
    if (found.empty()) return;

    if (!request.again) {
        const auto onDisk = recordingsOnDisk(request.into, setup_.tools.ffprobePath, library, true, stop_);
        std::erase_if(found, [&](const CatalogueEpisode& episode) {
            const QString file = recordedFile(library, onDisk, episode.info.id);
            if (file.isEmpty()) return false;
            observer_.alreadyRecorded(episode, file);
            ++report.alreadyRecorded;
            return true;
        });
        report.heldBack = holdBackUnread(onDisk, request.into, found, observer_);
    }
    report.wanted = std::move(found);
    RecordingRunner runner(library, setup_.tools, observer_, stop_, 1, setup_.disk);
    report.recordings = runner.run(report.wanted, request.into, request.existing);
    report.feedProblems = feedProblemsAfterRun(setup_, library);
    backUpIfChanged(library, setup_, observer_);
}

}  // namespace soramado
