#pragma once

#include "cli/CliContext.h"

namespace soramado::cli {

// Parses the command line and runs the command it names; returns the exit code. Usage errors
// and --help go to `context.err` and `context.out` as CLI11 writes them, with code 2 and 0.
int runCli(int argc, const char* const* argv, CliContext& context);

}  // namespace soramado::cli
