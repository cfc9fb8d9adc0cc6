#pragma once

#include "playback/RecordStream.h"
#include "recorder/DiskFloor.h"
#include "recorder/RunReport.h"
#include "session/CatalogueEpisode.h"
#include "session/EpisodeRecording.h"

#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace soramado {

class Library;
class RunObserver;

// Records episodes `jobs` at a time through the playback layer's recording jobs, and writes
// what became of each into the library: recording when its turn comes, then recorded; failed
// (a counted try) when the fault was the episode's; back to pending without a try when it was
// not (failureCause) or when every try of the run failed the same way. Once the stop flag is
// set no further recording starts and those running are stopped. A kept recording that the
// library cannot take is reported, with its file, and written again at the end of the run; a
// library that cannot be written at all lets the running recordings end, starts no other and
// is thrown at the end. A recording that could take the target folder's free space below
// `disk`'s floor (what the recordings running beside it may still take counted) does not start:
// it stays due, spends no try (one not counted is kept, saying why) and is counted in
// RecordingTally::heldForSpace. Events go to `observer` as RunObserver says.
class RecordingRunner {
public:
    // `keepAwake` (may be null) is called before the first recording; what it returns is held
    // until the last one ends.
    RecordingRunner(Library& library, RecordingTools tools, RunObserver& observer, const std::atomic_bool* stop,
                    int jobs, DiskFloor disk = {}, std::function<std::shared_ptr<void>()> keepAwake = nullptr);

    RecordingTally run(const std::vector<CatalogueEpisode>& episodes, const QString& into,
                       RecordingRequest::Existing existing);

private:
    struct EpisodeFailure {
        QString id;
        QString reason;
    };
    struct KeptRecording {
        const CatalogueEpisode* episode = nullptr;
        RecordingOutcome outcome;
    };
    // One episode's job, as its callbacks share it.
    struct Job {
        const CatalogueEpisode* episode = nullptr;
        QString directory;  // the series' folder, made when the job's turn comes
        int slot = -1;
        bool began = false;
        qint64 reservedBytes = 0;
    };
    // Whether the job's recording leaves the floor free; reserves its expected size when so.
    bool roomFor(Job& job, const QString& into, RecordingTally& tally);
    // The job's turn: false when it must not run (a stop, a broken library, no folder).
    bool begin(Job& job, const QString& into, RecordingTally& tally);
    void end(Job& job, RecordingOutcome outcome, const QString& into, RecordingTally& tally);
    // Runs `step` under the library's lock; a failure of the library stops every later start.
    template <typename Step>
    void guarded(Step&& step);
    void noteKept(const KeptRecording& kept, RecordingTally& tally, bool lastChance);
    void settleFailures(RecordingTally& tally);
    bool stopRequested() const { return stop_ && stop_->load(); }

    Library& library_;
    RecordingTools tools_;
    RunObserver& observer_;
    const std::atomic_bool* stop_;
    int jobs_;
    DiskFloor disk_;
    // What the running recordings are expected to take.
    qint64 reservedBytes_ = 0;
    std::function<std::shared_ptr<void>()> keepAwake_;
    // One connection to the library serves every job; it also guards what follows.
    std::mutex libraryMutex_;
    std::vector<bool> slotsInUse_;
    std::exception_ptr libraryFailure_;
    int tries_ = 0;
    // The episodes' own failures, counted at the end of the run unless all tries failed alike.
    std::vector<EpisodeFailure> episodeFailures_;
    std::vector<KeptRecording> unnoted_;
};

}  // namespace soramado
