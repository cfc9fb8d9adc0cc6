#pragma once

#include "cli/CliContext.h"
#include "cli/ExitCode.h"

#include <QString>

namespace soramado::cli {

// A command reads its arguments as values, writes to the context's streams and returns its
// exit code; a CliFailure thrown from within says what went wrong and with which code.

// The settings in force, one line each: key, value, where it came from.
ExitCode runConfig(CliContext& context);
// Writes KEY = VALUE into the settings file (checked first; comments and other lines kept),
// also into a file that does not load; what still keeps it from loading is said after.
ExitCode runConfigSet(CliContext& context, const QString& key, const QString& value);

}  // namespace soramado::cli
