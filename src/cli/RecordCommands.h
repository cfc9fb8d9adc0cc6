#pragma once

#include "cli/CliContext.h"
#include "cli/ExitCode.h"
#include "cli/SearchCommands.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace soramado::cli {

// A command reads its arguments as values, writes to the context's streams and returns its
// exit code; a CliFailure thrown from within says what went wrong and with which code.

struct RecordOptions {
    QString into;  // empty: the settings' music folder
    bool overwrite = false;
    bool quiet = false;
    // Record an episode even when its recording is on disk already (under a numbered name).
    bool again = false;
};
// Finds each id among the episodes of `series`, or of every series the new-arrivals feed
// lists, and records them one after the other.
ExitCode runRecord(CliContext& context, const QStringList& episodeIds, const std::optional<SeriesChoice>& series,
                   const RecordOptions& options);

struct WatchOptions {
    int jobs = 2;
    QString into;  // empty: the settings' music folder
    bool dryRun = false;
    bool quiet = false;
    bool json = false;  // with dryRun: what would be recorded as one JSON array
};
ExitCode runWatch(CliContext& context, const WatchOptions& options);

}  // namespace soramado::cli
