#pragma once

#include "cli/CatalogueQueries.h"
#include "cli/CliContext.h"
#include "cli/ProgressBoard.h"
#include "playback/RecordStream.h"

#include <QString>

#include <exception>
#include <mutex>
#include <vector>

namespace soramado {
class Library;
}

namespace soramado::cli {

struct RunSummary {
    int recorded = 0;
    int failed = 0;
    bool stopped = false;
    // Recordings kept whose outcome the library could not take, even at the end of the run.
    int unnoted = 0;
};

// Records episodes `jobs` at a time through the playback layer's recording jobs, and writes
// what became of each into the library: recording when its turn comes, then recorded; failed
// (a counted try) when the fault was the episode's; back to pending without a try when it was
// not (failureCause) or when every try of the run failed the same way. Once the stop flag is
// set no further recording starts and those running are stopped. A kept recording that the
// library cannot take is said so, with its file, and written again at the end of the run; a
// library that cannot be written at all lets the running recordings end, starts no other and
// is thrown at the end.
class RecordingRunner {
public:
    enum class Existing { Replace, Numbered };

    RecordingRunner(const CliContext& context, Library& library, ProgressBoard& board, int jobs);

    RunSummary run(const std::vector<CatalogueEpisode>& episodes, const QString& into, Existing existing);

private:
    struct EpisodeFailure {
        QString id;
        QString name;
        QString reason;
    };
    struct KeptRecording {
        QString id;
        RecordingOutcome outcome;
    };
    // One episode's job, as its callbacks share it.
    struct Job {
        const CatalogueEpisode* episode = nullptr;
        QString directory;  // the series' folder, made when the job's turn comes
        int slot = -1;
        bool began = false;
    };
    // The job's turn: false when it must not run (a stop, a broken library, no folder).
    bool begin(Job& job, const QString& into, RunSummary& summary);
    void end(Job& job, RecordingOutcome outcome, const QString& into, RunSummary& summary);
    // Runs `step` under the library's lock; a failure of the library stops every later start.
    template <typename Step>
    void guarded(Step&& step);
    void noteKept(const KeptRecording& kept, RunSummary& summary, bool lastChance);
    void settleFailures();
    bool stopRequested() const { return context_.stop && context_.stop->load(); }

    const CliContext& context_;
    Library& library_;
    ProgressBoard& board_;
    int jobs_;
    // One connection to the library serves every job; it also guards what follows.
    std::mutex libraryMutex_;
    std::vector<bool> slotsInUse_;
    std::exception_ptr libraryFailure_;
    int tries_ = 0;
    // The episodes' own failures, counted at the end of the run unless all tries failed alike.
    std::vector<EpisodeFailure> episodeFailures_;
    std::vector<KeptRecording> unnoted_;
};

// Makes `into` when missing; throws CliFailure(RecordingFailure) when it cannot be made or
// written, or when ffmpeg was not found, so that no attempt is spent on a run that cannot work.
void checkCanRecord(const CliSettings& settings, const QString& into);

}  // namespace soramado::cli
