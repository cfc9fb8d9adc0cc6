#pragma once

#include "cli/CliContext.h"
#include "cli/ExitCode.h"

#include <QString>

#include <optional>

namespace soramado::cli {

// A command reads its arguments as values, writes to the context's streams and returns its
// exit code; a CliFailure thrown from within says what went wrong and with which code.

struct SeriesChoice {
    QString siteId;
    QString cornerSiteId;
};

ExitCode runSearch(CliContext& context, const QString& keyword, bool json);

// Exactly one of `keyword` and `series` is set.
ExitCode runEpisodes(CliContext& context, const std::optional<QString>& keyword,
                     const std::optional<SeriesChoice>& series, bool json);

}  // namespace soramado::cli
