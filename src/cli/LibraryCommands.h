#pragma once

#include "cli/CliContext.h"
#include "cli/ExitCode.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

namespace soramado::cli {

// A command reads its arguments as values, writes to the context's streams and returns its
// exit code; a CliFailure thrown from within says what went wrong and with which code.

// --keep and --keep-days as given: nothing when not given, 0 for "all".
struct KeepingOptions {
    std::optional<int> newest;
    std::optional<int> days;
};
// Follows the keyword; with keeping options, sets what it keeps (for a keyword followed already
// too), leaving what is not given as it was.
ExitCode runSubscribe(CliContext& context, const QString& keyword, const KeepingOptions& keeping = {});
ExitCode runUnsubscribe(CliContext& context, const QString& keyword);
ExitCode runSubscriptions(CliContext& context, bool json);

enum class HistoryFilter { All, Failed, Missed };
ExitCode runHistory(CliContext& context, bool json, HistoryFilter filter);

// retry: the episodes are due at once, whatever they failed or were skipped for. skip: watch
// never records them. An id the library does not know is named and makes the code NothingFound.
ExitCode runRetry(CliContext& context, const QStringList& episodeIds);
ExitCode runSkip(CliContext& context, const QStringList& episodeIds);

// Ends a command whose library or subscriptions file cannot be used: bad input (a file that
// is not UTF-8, or no file) with ExitCode::BadUsage, anything else with RecordingFailure.
[[noreturn]] void failLibrary(const std::exception& error);

}  // namespace soramado::cli
