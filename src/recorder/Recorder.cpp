#include "recorder/Recorder.h"

#include "library/Library.h"
#include "recorder/CatalogueReading.h"
#include "recorder/LibraryBackups.h"
#include "recorder/LibraryHold.h"
#include "recorder/RecordedFiles.h"
#include "recorder/RecordingRunner.h"
#include "recorder/RunObserver.h"
#include "recorder/RunPreparation.h"
#include "recorder/SubscriptionKeywords.h"
#include "recorder/WatchPlan.h"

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
    FollowedKeywords followed = followedKeywords(setup_.subscriptionsPath);
    for (const BadSubscription& line : followed.passedOver)
        observer_.subscriptionPassedOver(setup_.subscriptionsPath, line);
    report.badSubscriptions = std::move(followed.passedOver);
    report.keywords = static_cast<int>(followed.keywords.size());
    if (followed.keywords.isEmpty()) return report;

    const bool recording = !request.dryRun;
    LibraryHold hold(setup_, recording, observer_);
    Library& library = hold.library();
    if (recording) {
        checkCanRecord(setup_.tools, request.into);
        cleanUpAfterDeadRuns(library, request.into, observer_);
    }
    const auto onDisk = recordingsOnDisk(request.into, setup_.tools.ffprobePath, library, recording);
    WatchPlan plan = planWatch(catalogue_, library, followed.keywords, recording, onDisk.byEpisode);
    report.catalogueRead = true;
    for (const SeriesFailure& failure : plan.seriesFailures) observer_.seriesUnreadable(failure);
    report.heldBack = holdBackUnread(onDisk, request.into, plan.wanted, observer_);
    if (!plan.missed.empty()) observer_.episodesMissed(plan.missed);
    if (!plan.republished.empty()) observer_.episodesRepublished(plan.republished);
    report.series = std::move(plan.series);
    report.seriesFailures = std::move(plan.seriesFailures);
    report.wanted = std::move(plan.wanted);
    report.missed = std::move(plan.missed);
    report.republished = std::move(plan.republished);
    if (!recording) return report;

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
    RecordingRunner runner(library, setup_.tools, observer_, stop_, request.jobs, setup_.disk);
    report.recordings = runner.run(report.wanted, request.into, RecordingRequest::Existing::Numbered);
    keep();
    backUpIfChanged(library, setup_, observer_);
    return report;
}

void Recorder::noteRemoved(RunReport& report, std::vector<RemovedRecording> removed) {
    if (removed.empty()) return;
    observer_.recordingsRemoved(removed);
    report.removed.insert(report.removed.end(), std::make_move_iterator(removed.begin()),
                          std::make_move_iterator(removed.end()));
}

RunReport Recorder::record(const RecordRequest& request) {
    RunReport report;
    LibraryHold hold(setup_, true, observer_);
    Library& library = hold.library();
    checkCanRecord(setup_.tools, request.into);
    cleanUpAfterDeadRuns(library, request.into, observer_);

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
    if (found.empty()) return report;

    if (!request.again) {
        const auto onDisk = recordingsOnDisk(request.into, setup_.tools.ffprobePath, library);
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
    backUpIfChanged(library, setup_, observer_);
    return report;
}

}  // namespace soramado
