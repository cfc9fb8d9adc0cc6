/*
 * Records a batch of catalogue episodes several at a time and writes each outcome into the
 * library. run hands every episode to RecordingJobs with callbacks: begin admits a job when its
 * turn comes (no stop, working library, disk room, folder made), and end sorts the outcome and
 * writes it. Every library write and every shared counter (slots, reserved bytes, tries, episode
 * failures, most tally updates) goes through guarded, which holds libraryMutex_ and keeps the
 * first library exception so that later begins refuse. After the wait loop, run either rethrows
 * that exception, or settles episode failures and then retries the recordings the library could
 * not note.
 */
#include "recorder/RecordingRunner.h"

#include "common/AppError.h"
#include "library/Library.h"
#include "playback/RecordingJobs.h"
#include "recorder/FailureCause.h"
#include "recorder/LibraryNotes.h"
#include "recorder/RunObserver.h"

#include <QDir>

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

namespace soramado {

// A jobs count below 1 becomes 1, so there is always at least one slot and one concurrent job.
RecordingRunner::RecordingRunner(Library& library, RecordingTools tools, RunObserver& observer,
                                 const std::atomic_bool* stop, int jobs, DiskFloor disk,
                                 std::function<std::shared_ptr<void>()> keepAwake)
    : library_(library), tools_(std::move(tools)), observer_(observer), stop_(stop), jobs_(jobs < 1 ? 1 : jobs),
      disk_(std::move(disk)), keepAwake_(std::move(keepAwake)) {}

RecordingTally RecordingRunner::run(const std::vector<CatalogueEpisode>& episodes, const QString& into,
                                    RecordingRequest::Existing existing) {
    RecordingTally tally;
    // One flag per slot, reset for each run: begin takes the lowest free slot and end frees it
    // again.
    slotsInUse_.assign(static_cast<std::size_t>(jobs_), false);
    // A laptop must not suspend in the middle of a recording; let go once the last one ended.
    std::shared_ptr<void> awake = keepAwake_ && !episodes.empty() ? keepAwake_() : nullptr;
    {
        RecordingJobs jobs(static_cast<std::size_t>(jobs_));
        for (const CatalogueEpisode& episode : episodes) {
            RecordingRequest request = episodeRecording(tools_, episode, into, existing);
            auto job = std::make_shared<Job>();
            job->episode = &episode;
            job->directory = request.directory;
            RecordingCallbacks callbacks;
            // The callbacks share the Job through a shared_ptr, so the slot and began flag set in
            // begin are seen by progress and finished.
            callbacks.starting = [this, job, &into, &tally] { return begin(*job, into, tally); };
            callbacks.progress = [this, job](const RecordingProgress& p) { observer_.recordingProgress(job->slot, p); };
            // A job that never began (stopped or skipped before its turn) leaves no trace. An
            // ffmpeg that cannot be started comes here too, as the outcome says.
            callbacks.finished = [this, job, &into, &tally](const RecordingOutcome& outcome) {
                if (job->began) end(*job, outcome, into, tally);
            };
            jobs.start(std::move(request), std::move(callbacks));
        }
        // A stop (Ctrl+C, SIGTERM, the window's Stop) reaches the running recordings within this
        // interval.
        while (!jobs.waitFor(std::chrono::milliseconds(100))) {
            if (stopRequested()) jobs.stopAll();
        }
    }
    awake.reset();
    // A broken library is rethrown before settleFailures, so this run's episode failures are
    // marked neither failed nor not counted.
    if (libraryFailure_) {
        // What was recorded before the library broke is tried once more; the rest stays as it is.
        for (const KeptRecording& kept : std::exchange(unnoted_, {})) noteKept(kept, tally, true);
        std::rethrow_exception(std::exchange(libraryFailure_, nullptr));
    }
    settleFailures(tally);
    for (const KeptRecording& kept : std::exchange(unnoted_, {})) noteKept(kept, tally, true);
    if (stopRequested()) tally.stopped = true;
    return tally;
}

// Only the first exception is kept. Later steps still run, and begin checks libraryFailure_
// itself, but their own errors are dropped.
template <typename Step>
void RecordingRunner::guarded(Step&& step) {
    std::lock_guard lock(libraryMutex_);
    try {
        step();
    } catch (...) {
        if (!libraryFailure_) libraryFailure_ = std::current_exception();
    }
}

bool RecordingRunner::begin(Job& job, const QString& into, RecordingTally& tally) {
    if (stopRequested()) return false;
    const EpisodeInfo& info = job.episode->info;
    guarded([&] {
        if (libraryFailure_ || !roomFor(job, into, tally)) return;
        library_.noteSeen(info);
        library_.markRecording(info.id);
        // Example: with 2 jobs and slot 0 busy, find lands on index 1. If no slot is free, the
        // slot equals jobs_; end's bounds check then leaves the flags untouched.
        const auto free = std::find(slotsInUse_.begin(), slotsInUse_.end(), false);
        job.slot = static_cast<int>(free - slotsInUse_.begin());
        if (free != slotsInUse_.end()) *free = true;
        job.began = true;
    });
    if (!job.began) return false;
    observer_.recordingStarted(job.slot, *job.episode);

    // The folder is made outside the lock, as it touches no shared state.
    if (!QDir().mkpath(job.directory)) {
        RecordingOutcome outcome;
        outcome.status = RecordingOutcome::Status::NotStarted;
        outcome.reason = QStringLiteral("cannot create the folder %1").arg(job.directory);
        // Through end the job still releases its slot and reservation and counts as a try.
        end(job, outcome, into, tally);
        // The job now finishes as skipped; that report is not this episode's end.
        job.began = false;
        return false;
    }
    return true;
}

// Example: free 10, expected 2, already reserved 3, so needed is 5 and 10 − 5 = 5. A floor of 4
// admits the job and reserves 2; a floor of 6 holds it back.
bool RecordingRunner::roomFor(Job& job, const QString& into, RecordingTally& tally) {
    // Without a probe, or when the reading is unknown, a job is never held for space.
    if (!disk_.freeBytes) return true;
    const std::optional<qint64> free = disk_.freeBytes(into);
    if (!free) return true;
    const qint64 expected = expectedRecordingBytes(*job.episode);
    const qint64 needed = expected + reservedBytes_;
    if (*free - needed >= disk_.minFreeBytes) {
        job.reservedBytes = expected;
        reservedBytes_ += expected;
        return true;
    }
    ++tally.heldForSpace;
    const DiskLow low{into, *free, needed, disk_.minFreeBytes};
    // Only the first shortage of the run is kept in the tally and told; later ones only raise
    // heldForSpace.
    if (!tally.diskLow) {
        tally.diskLow = low;
        observer_.diskLow(low);
    }
    // A try not counted: should the episode leave before there is room, this says why.
    library_.noteSeen(job.episode->info);
    library_.markNotCounted(job.episode->info.id, diskLowReason(low));
    return false;
}

void RecordingRunner::end(Job& job, RecordingOutcome outcome, const QString& into, RecordingTally& tally) {
    const CatalogueEpisode& episode = *job.episode;
    // Ctrl+C on a terminal reaches ffmpeg too, which may end on its own before it is told to
    // stop: that failure is the interruption, not the episode's.
    if (outcome.status == RecordingOutcome::Status::Failed && stopRequested())
        outcome.status = RecordingOutcome::Status::Stopped;
    const bool recorded = outcome.status == RecordingOutcome::Status::Recorded;
    // A full target is looked up only for outcomes that are neither recorded nor stopped, so that
    // failureCause can blame the disk instead of the episode.
    const bool targetFull = !recorded && outcome.status != RecordingOutcome::Status::Stopped && targetIsFull(into);

    guarded([&] {
        // Release comes first in the locked step, so a library write that throws below still frees
        // the slot and the reservation.
        reservedBytes_ -= std::exchange(job.reservedBytes, 0);
        if (job.slot >= 0 && job.slot < static_cast<int>(slotsInUse_.size())) slotsInUse_[job.slot] = false;
        // Every job that began and ended counts, recorded and interrupted ones included;
        // settleFailures compares this count with the episode failures.
        ++tries_;
        if (recorded) {
            ++tally.recorded;
            observer_.recorded(job.slot, episode, outcome);
            noteKept({&episode, outcome}, tally, false);
            return;
        }
        const FailureCause cause = failureCause(outcome, targetFull);
        switch (cause) {
        case FailureCause::Interrupted:
            observer_.recordingStopped(job.slot, episode);
            library_.markInterrupted(episode.info.id);
            return;
        case FailureCause::NotTheEpisodes: library_.markNotCounted(episode.info.id, outcome.reason); break;
        // Episode failures are only collected here; settleFailures decides whether they count as
        // tries.
        case FailureCause::Episode: episodeFailures_.push_back({episode.info.id, outcome.reason}); break;
        }
        ++tally.failed;
        observer_.recordingFailed(job.slot, episode, cause, outcome.reason);
    });
}

void RecordingRunner::settleFailures(RecordingTally& tally) {
    std::vector<QString> reasons;
    for (const EpisodeFailure& failure : episodeFailures_) reasons.push_back(failure.reason);
    // Example: 3 tries, all 3 the episodes' own with alike reasons, gives an outage, and none is
    // counted. If a 4th try was recorded, tries_ is 4, so all 3 are marked failed.
    const bool outage = static_cast<int>(episodeFailures_.size()) == tries_ && looksLikeOutage(reasons);
    if (outage) observer_.everyTryFailedAlike();
    else tally.failedEpisode += static_cast<int>(episodeFailures_.size());
    for (const EpisodeFailure& failure : std::exchange(episodeFailures_, {})) {
        if (outage) library_.markNotCounted(failure.id, failure.reason);
        else library_.markFailed(failure.id, failure.reason);
    }
}

void RecordingRunner::noteKept(const KeptRecording& kept, RecordingTally& tally, bool lastChance) {
    // Only AppError is caught here. Inside end, any other error reaches guarded and becomes the
    // library failure; after the run, it leaves run.
    try {
        noteRecorded(library_, kept.episode->info.id, kept.outcome);
    } catch (const AppError& error) {
        observer_.recordingUnnoted(*kept.episode, kept.outcome.filePath, error.message(), lastChance);
        // A first failure is queued for the end-of-run retry; only a failure at the last chance is
        // counted in the tally.
        if (lastChance) ++tally.unnoted;
        else unnoted_.push_back(kept);
    }
}

}  // namespace soramado
