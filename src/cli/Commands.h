#pragma once

#include "cli/CliContext.h"
#include "cli/ExitCode.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace soramado::cli {

// Each command reads its arguments as values, writes to the context's streams and returns
// its exit code; a CliFailure thrown from within says what went wrong and with which code.

struct SeriesChoice {
    QString siteId;
    QString cornerSiteId;
};

ExitCode runSearch(CliContext& context, const QString& keyword, bool json);

// Exactly one of `keyword` and `series` is set.
ExitCode runEpisodes(CliContext& context, const std::optional<QString>& keyword,
                     const std::optional<SeriesChoice>& series, bool json);

ExitCode runSubscribe(CliContext& context, const QString& keyword);
ExitCode runUnsubscribe(CliContext& context, const QString& keyword);
ExitCode runSubscriptions(CliContext& context, bool json);

enum class HistoryFilter { All, Failed, Missed };
ExitCode runHistory(CliContext& context, bool json, HistoryFilter filter);

// retry: the episodes are due at once, whatever they failed or were skipped for. skip: watch
// never records them. An id the library does not know is named and makes the code NothingFound.
ExitCode runRetry(CliContext& context, const QStringList& episodeIds);
ExitCode runSkip(CliContext& context, const QStringList& episodeIds);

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
};
ExitCode runWatch(CliContext& context, const WatchOptions& options);

// The settings in force, one line each: key, value, where it came from.
ExitCode runConfig(CliContext& context);
// Writes KEY = VALUE into the settings file (checked first; comments and other lines kept).
ExitCode runConfigSet(CliContext& context, const QString& key, const QString& value);

// Library and subscription files that cannot be used end a command with this code.
[[noreturn]] void failLibrary(const std::exception& error);

}  // namespace soramado::cli
