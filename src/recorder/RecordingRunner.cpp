#include "cli/RecordingRunner.h"

#include "cli/CliOutput.h"
#include "cli/ExitCode.h"
#include "cli/FailureCause.h"
#include "common/AppError.h"
#include "library/Library.h"
#include "playback/RecordStream.h"
#include "playback/RecordingJobs.h"
#include "session/EpisodeRecording.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <utility>

namespace soramado::cli {

void checkCanRecord(const CliSettings& settings, const QString& into) {
    if (settings.ffmpegPath.isEmpty())
        throw CliFailure(ExitCode::RecordingFailure,
                         settings.ffmpegProblem.isEmpty()
                             ? QStringLiteral("ffmpeg was not found: install it (apt install ffmpeg) or name its "
                                              "folder with soramado-cli config set ffmpeg-folder DIR")
                             : settings.ffmpegProblem);
    if (!QDir().mkpath(into))
        throw CliFailure(ExitCode::RecordingFailure, QStringLiteral("cannot create the folder %1").arg(into));
    const QFileInfo info(into);
    if (!info.isDir() || !info.isWritable())
        throw CliFailure(ExitCode::RecordingFailure, QStringLiteral("cannot write into the folder %1").arg(into));
}

RecordingRunner::RecordingRunner(const CliContext& context, Library& library, ProgressBoard& board, int jobs)
    : context_(context), library_(library), board_(board), jobs_(jobs < 1 ? 1 : jobs) {}

RunSummary RecordingRunner::run(const std::vector<CatalogueEpisode>& episodes, const QString& into, Existing existing) {
    RunSummary summary;
    const RecordingTools tools{context_.settings.ffmpegPath, context_.settings.ffprobePath};
    const auto onExisting =
        existing == Existing::Replace ? RecordingRequest::Existing::Replace : RecordingRequest::Existing::Numbered;
    slotsInUse_.assign(static_cast<std::size_t>(jobs_), false);
    {
        RecordingJobs jobs(static_cast<std::size_t>(jobs_));
        for (const CatalogueEpisode& episode : episodes) {
            RecordingRequest request = episodeRecording(tools, episode, into, onExisting);
            auto job = std::make_shared<Job>();
            job->episode = &episode;
            job->directory = request.directory;
            RecordingCallbacks callbacks;
            callbacks.starting = [this, job, &into, &summary] { return begin(*job, into, summary); };
            callbacks.progress = [this, job](const RecordingProgress& p) {
                board_.update(job->slot, p.recordedSeconds, p.speed);
            };
            // A job that never began (stopped or skipped before its turn) leaves no trace. An
            // ffmpeg that cannot be started comes here too, as the outcome says.
            callbacks.finished = [this, job, &into, &summary](const RecordingOutcome& outcome) {
                if (job->began) end(*job, outcome, into, summary);
            };
            jobs.start(std::move(request), std::move(callbacks));
        }
        // A stop (Ctrl+C, SIGTERM) reaches the running recordings within this interval.
        while (!jobs.waitFor(std::chrono::milliseconds(100))) {
            if (stopRequested()) jobs.stopAll();
        }
    }
    if (libraryFailure_) {
        // What was recorded before the library broke is tried once more; the rest stays as it is.
        for (const KeptRecording& kept : std::exchange(unnoted_, {})) noteKept(kept, summary, true);
        std::rethrow_exception(std::exchange(libraryFailure_, nullptr));
    }
    settleFailures();
    for (const KeptRecording& kept : std::exchange(unnoted_, {})) noteKept(kept, summary, true);
    if (stopRequested()) summary.stopped = true;
    return summary;
}

template <typename Step>
void RecordingRunner::guarded(Step&& step) {
    std::lock_guard lock(libraryMutex_);
    try {
        step();
    } catch (...) {
        if (!libraryFailure_) libraryFailure_ = std::current_exception();
    }
}

bool RecordingRunner::begin(Job& job, const QString& into, RunSummary& summary) {
    if (stopRequested()) return false;
    const EpisodeInfo& info = job.episode->info;
    guarded([&] {
        if (libraryFailure_) return;
        library_.noteSeen(info);
        library_.markRecording(info.id);
        const auto free = std::find(slotsInUse_.begin(), slotsInUse_.end(), false);
        job.slot = static_cast<int>(free - slotsInUse_.begin());
        if (free != slotsInUse_.end()) *free = true;
        job.began = true;
    });
    if (!job.began) return false;
    board_.start(job.slot, info.episodeTitle, job.episode->durationSeconds);

    if (!QDir().mkpath(job.directory)) {
        RecordingOutcome outcome;
        outcome.status = RecordingOutcome::Status::NotStarted;
        outcome.reason = QStringLiteral("cannot create the folder %1").arg(job.directory);
        end(job, outcome, into, summary);
        // The job now finishes as skipped; that report is not this episode's end.
        job.began = false;
        return false;
    }
    return true;
}

void RecordingRunner::end(Job& job, RecordingOutcome outcome, const QString& into, RunSummary& summary) {
    const EpisodeInfo& info = job.episode->info;
    const QString name =
        info.seriesTitle.isEmpty() ? info.episodeTitle : info.seriesTitle + QStringLiteral(" / ") + info.episodeTitle;
    // Ctrl+C on a terminal reaches ffmpeg too, which may end on its own before it is told to
    // stop: that failure is the interruption, not the episode's.
    if (outcome.status == RecordingOutcome::Status::Failed && stopRequested())
        outcome.status = RecordingOutcome::Status::Stopped;
    const bool recorded = outcome.status == RecordingOutcome::Status::Recorded;
    const bool targetFull = !recorded && outcome.status != RecordingOutcome::Status::Stopped && targetIsFull(into);

    guarded([&] {
        if (job.slot >= 0 && job.slot < static_cast<int>(slotsInUse_.size())) slotsInUse_[job.slot] = false;
        ++tries_;
        if (recorded) {
            ++summary.recorded;
            board_.finish(job.slot, QStringLiteral("recorded: ") + outcome.filePath);
            noteKept({info.id, outcome}, summary, false);
            return;
        }
        switch (failureCause(outcome, targetFull)) {
        case FailureCause::Interrupted:
            board_.finish(job.slot, QStringLiteral("stopped: ") + name);
            library_.markInterrupted(info.id);
            return;
        case FailureCause::NotTheEpisodes: library_.markNotCounted(info.id, outcome.reason); break;
        case FailureCause::Episode: episodeFailures_.push_back({info.id, name, outcome.reason}); break;
        }
        ++summary.failed;
        board_.finish(job.slot, QStringLiteral("failed: ") + name);
        context_.err << ("soramado-cli: " + flat(recordingFailedMessage(name, outcome.reason))).toStdString() << '\n';
    });
}

void RecordingRunner::settleFailures() {
    std::vector<QString> reasons;
    for (const EpisodeFailure& failure : episodeFailures_) reasons.push_back(failure.reason);
    const bool outage = static_cast<int>(episodeFailures_.size()) == tries_ && looksLikeOutage(reasons);
    if (outage)
        context_.err << "soramado-cli: every recording of this run failed the same way; no try is counted, as the "
                        "fault is most likely the stream server's\n";
    for (const EpisodeFailure& failure : std::exchange(episodeFailures_, {})) {
        if (outage) library_.markNotCounted(failure.id, failure.reason);
        else library_.markFailed(failure.id, failure.reason);
    }
}

void RecordingRunner::noteKept(const KeptRecording& kept, RunSummary& summary, bool lastChance) {
    const RecordingOutcome& outcome = kept.outcome;
    try {
        library_.markRecorded(kept.id, outcome.filePath, outcome.bytes, outcome.seconds, outcome.streamSeconds,
                              outcome.slotSeconds);
    } catch (const AppError& error) {
        if (!lastChance) {
            context_.err << ("soramado-cli: the recording was kept as " + outcome.filePath +
                             ", but the library could not note it (" + error.message() +
                             "); trying again at the end of the run")
                                .toStdString()
                         << '\n';
            unnoted_.push_back(kept);
            return;
        }
        ++summary.unnoted;
        context_.err << ("soramado-cli: the recording was kept as " + outcome.filePath +
                         ", but the library could not note it (" + error.message() +
                         "); the next run finds it by its episode_id tag and does not record it again")
                            .toStdString()
                     << '\n';
        return;
    }
    // The next run's look at the folder then need not read this file's tags.
    struct stat info {};
    if (lstat(QFile::encodeName(outcome.filePath).constData(), &info) == 0) {
        try {
            library_.cacheEpisodeId(outcome.filePath, info.st_size,
                                    qint64{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec, kept.id);
        } catch (const AppError&) {
            // Read by ffprobe next time instead.
        }
    }
}

}  // namespace soramado::cli
