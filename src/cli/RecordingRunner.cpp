/*
 * Records a batch of episodes on several threads and writes each outcome into the library. Every
 * worker takes the next episode through a shared atomic index, records it with recordOne, and does
 * all its library writes under libraryMutex_. Episode failures are gathered during the run and
 * written only after all workers have joined, so settleFailures can first check whether every try
 * failed alike. Recordings the library could not note are queued and noted once more at the end. A
 * library exception in any worker stops further starts and is rethrown from run after the join.
 */
#include "cli/RecordingRunner.h"

#include "cli/CliOutput.h"
#include "cli/ExitCode.h"
#include "cli/FailureCause.h"
#include "common/AppError.h"
#include "library/Library.h"
#include "playback/RecordStream.h"
#include "session/EpisodeFiling.h"
#include "session/EpisodeRecording.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

#include <atomic>
#include <exception>
#include <thread>
#include <utility>

namespace soramado::cli {

// Meant to be called before a run. The ffmpeg check comes first, so a missing ffmpeg is reported
// even when the folder is fine. When the settings carry an ffmpegProblem text, that text is used
// in place of the install hint.
void checkCanRecord(const CliSettings& settings, const QString& into) {
    if (settings.ffmpegPath.isEmpty())
        throw CliFailure(ExitCode::RecordingFailure,
                         settings.ffmpegProblem.isEmpty()
                             ? QStringLiteral("ffmpeg was not found: install it (apt install ffmpeg) or name its "
                                              "folder with soramado-cli config set ffmpeg-folder DIR")
                             : settings.ffmpegProblem);
    // mkpath also succeeds when the folder exists already, so a failure here means it can neither
    // be found nor made.
    if (!QDir().mkpath(into))
        throw CliFailure(ExitCode::RecordingFailure, QStringLiteral("cannot create the folder %1").arg(into));
    const QFileInfo info(into);
    // A path that exists as a file passes mkpath's check above but fails isDir here.
    if (!info.isDir() || !info.isWritable())
        throw CliFailure(ExitCode::RecordingFailure, QStringLiteral("cannot write into the folder %1").arg(into));
}

// Any jobs value below 1 is taken as 1, so 0 or -3 still gives one worker.
RecordingRunner::RecordingRunner(const CliContext& context, Library& library, ProgressBoard& board, int jobs)
    : context_(context), library_(library), board_(board), jobs_(jobs < 1 ? 1 : jobs) {}

RunSummary RecordingRunner::run(const std::vector<CatalogueEpisode>& episodes, const QString& into, Existing existing) {
    RunSummary summary;
    // fetch_add hands each worker a distinct index, so no episode is recorded twice and no lock is
    // needed to share the list.
    std::atomic<std::size_t> next{0};
    std::atomic_bool broken{false};
    std::exception_ptr failure;
    auto work = [&](int slot) {
        for (;;) {
            // The flags are checked only before a new episode is taken; a recording already under
            // way is ended through the stop flag that recordStream receives.
            if (broken.load() || (context_.stop && context_.stop->load())) return;
            const std::size_t index = next.fetch_add(1);
            // Workers that overshoot the end only get larger indexes and leave here, so
            // overshooting does no harm.
            if (index >= episodes.size()) return;
            try {
                recordOne(slot, episodes[index], into, existing, summary);
            } catch (...) {
                // The library could not be written: stop starting recordings and report it.
                std::lock_guard lock(libraryMutex_);
                // Only the first exception is kept. Setting broken makes the other workers return
                // at their next check, after they finish their current episode.
                if (!failure) failure = std::current_exception();
                broken.store(true);
                return;
            }
        }
    };
    // With jobs 2 and 5 episodes there are 2 workers. With no episodes there are 0 workers: no
    // thread starts, and work(0) returns on its first index.
    const int workers = std::min<int>(jobs_, static_cast<int>(episodes.size()));
    std::vector<std::thread> threads;
    // Slots 1 to workers-1 get their own threads; slot 0 runs on the calling thread, so one job
    // never starts a thread.
    for (int slot = 1; slot < workers; ++slot) threads.emplace_back(work, slot);
    work(0);
    for (auto& thread : threads) thread.join();
    // On this path settleFailures is not called, so episode failures gathered in this run are not
    // written to the library before the exception leaves.
    if (failure) {
        // What was recorded before the library broke is tried once more; the rest stays as it is.
        for (const KeptRecording& kept : std::exchange(unnoted_, {})) noteKept(kept, summary, true);
        std::rethrow_exception(failure);
    }
    // Runs after every thread has joined, so it sees every try of the run.
    settleFailures();
    // Second and last attempt: a note that fails now is counted in summary.unnoted and not queued
    // again.
    for (const KeptRecording& kept : std::exchange(unnoted_, {})) noteKept(kept, summary, true);
    if (context_.stop && context_.stop->load()) summary.stopped = true;
    return summary;
}

void RecordingRunner::settleFailures() {
    std::vector<QString> reasons;
    for (const EpisodeFailure& failure : episodeFailures_) reasons.push_back(failure.reason);
    // Counts as an outage only when every attempt counted in tries_ ended as an episode failure
    // and the reasons look alike. For example, 3 tries with 3 matching episode failures are all
    // marked not counted, while 3 tries with 2 failures are marked failed one by one.
    const bool outage = static_cast<int>(episodeFailures_.size()) == tries_ && looksLikeOutage(reasons);
    if (outage)
        context_.err << "soramado-cli: every recording of this run failed the same way; no try is counted, as the "
                        "fault is most likely the stream server's\n";
    // exchange empties the list, so a later run on this runner starts with no failures left over.
    for (const EpisodeFailure& failure : std::exchange(episodeFailures_, {})) {
        if (outage) library_.markNotCounted(failure.id, failure.reason);
        else library_.markFailed(failure.id, failure.reason);
    }
}

// From recordOne it is called with libraryMutex_ held; from run it is called after the join. With
// lastChance false, a failed note is queued in unnoted_ for the end of the run instead of being
// counted.
void RecordingRunner::noteKept(const KeptRecording& kept, RunSummary& summary, bool lastChance) {
    const RecordingOutcome& outcome = kept.outcome;
    try {
        library_.markRecorded(kept.id, outcome.filePath, outcome.bytes, outcome.seconds);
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
    // lstat reads the file itself and does not follow a link. If it fails, only the cache entry is
    // skipped; the recording stays noted.
    if (lstat(QFile::encodeName(outcome.filePath).constData(), &info) == 0) {
        try {
            // The modification time is folded into nanoseconds: tv_sec 2 with tv_nsec 5 gives
            // 2000000005. Together with the size, it keys the cached episode id.
            library_.cacheEpisodeId(outcome.filePath, info.st_size,
                                    qint64{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec, kept.id);
        } catch (const AppError&) {
            // Read by ffprobe next time instead.
        }
    }
}

void RecordingRunner::recordOne(int slot, const CatalogueEpisode& episode, const QString& into, Existing existing,
                                RunSummary& summary) {
    const EpisodeInfo& info = episode.info;
    const EpisodeTarget target = episodeTarget(into, episode);
    {
        // The episode is noted as seen and marked recording before ffmpeg starts, so an
        // interrupted process leaves a trace in the library.
        std::lock_guard lock(libraryMutex_);
        library_.noteSeen(info);
        library_.markRecording(info.id);
    }
    const QString name =
        info.seriesTitle.isEmpty() ? info.episodeTitle : info.seriesTitle + QStringLiteral(" / ") + info.episodeTitle;
    board_.start(slot, info.episodeTitle, episode.durationSeconds);

    RecordingOutcome outcome;
    // Each episode's own target directory is made here; checkCanRecord made only `into`.
    if (!QDir().mkpath(target.directory)) {
        outcome.status = RecordingOutcome::Status::NotStarted;
        outcome.reason = QStringLiteral("cannot create the folder %1").arg(target.directory);
    } else {
        const RecordingTools tools{context_.settings.ffmpegPath, context_.settings.ffprobePath};
        // Replace overwrites an existing file; any other choice makes the request keep it and use
        // a numbered name.
        const RecordingRequest request = episodeRecording(
            tools, episode, into,
            existing == Existing::Replace ? RecordingRequest::Existing::Replace : RecordingRequest::Existing::Numbered);
        outcome = recordStream(
            request, [&](const RecordingProgress& p) { board_.update(slot, p.recordedSeconds, p.speed); },
            context_.stop);
    }

    // Ctrl+C on a terminal reaches ffmpeg too, which may end on its own before it is told to
    // stop: that failure is the interruption, not the episode's.
    if (outcome.status == RecordingOutcome::Status::Failed && context_.stop && context_.stop->load())
        outcome.status = RecordingOutcome::Status::Stopped;

    // The lock is held from here to the end, so tries_, the failure list, the library marks and
    // the error line all change together.
    std::lock_guard lock(libraryMutex_);
    // Every attempt that reaches here is counted, including stopped ones. settleFailures compares
    // this count with the episode failures.
    ++tries_;
    if (outcome.status == RecordingOutcome::Status::Recorded) {
        ++summary.recorded;
        board_.finish(slot, QStringLiteral("recorded: ") + outcome.filePath);
        noteKept({info.id, outcome}, summary, false);
        return;
    }
    // Whether the target disk is full is checked only for attempts that were not stopped, and the
    // answer goes into failureCause.
    switch (failureCause(outcome, outcome.status != RecordingOutcome::Status::Stopped && targetIsFull(into))) {
    case FailureCause::Interrupted:
        // An interrupted episode returns before summary.failed is incremented, so it counts as
        // neither recorded nor failed.
        library_.markInterrupted(info.id);
        board_.finish(slot, QStringLiteral("stopped: ") + name);
        return;
    // Such failures are written at once. Episode failures wait for settleFailures, which may still
    // decide they were an outage.
    case FailureCause::NotTheEpisodes: library_.markNotCounted(info.id, outcome.reason); break;
    case FailureCause::Episode: episodeFailures_.push_back({info.id, name, outcome.reason}); break;
    }
    ++summary.failed;
    board_.finish(slot, QStringLiteral("failed: ") + name);
    context_.err << ("soramado-cli: " + flat(recordingFailedMessage(name, outcome.reason))).toStdString() << '\n';
}

}  // namespace soramado::cli
