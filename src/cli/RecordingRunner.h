#pragma once

#include "cli/CatalogueQueries.h"
#include "cli/CliContext.h"
#include "cli/ProgressBoard.h"

#include <QString>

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
};

// Records episodes `jobs` at a time through the playback layer's safe recording, and writes
// what became of each into the library: recording, then recorded, failed (an attempt used) or
// back to pending when stopped. Once the stop flag is set no further recording starts.
class RecordingRunner {
public:
    enum class Existing { Replace, Numbered };

    RecordingRunner(const CliContext& context, Library& library, ProgressBoard& board, int jobs);

    RunSummary run(const std::vector<CatalogueEpisode>& episodes, const QString& into, Existing existing);

private:
    void recordOne(int slot, const CatalogueEpisode& episode, const QString& into, Existing existing,
                   RunSummary& summary);

    const CliContext& context_;
    Library& library_;
    ProgressBoard& board_;
    int jobs_;
    // One connection to the library serves every job.
    std::mutex libraryMutex_;
};

// Makes `into` when missing; throws CliFailure(RecordingFailure) when it cannot be made or
// written, or when ffmpeg was not found, so that no attempt is spent on a run that cannot work.
void checkCanRecord(const CliSettings& settings, const QString& into);

}  // namespace soramado::cli
