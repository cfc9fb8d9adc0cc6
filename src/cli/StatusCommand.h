#pragma once

#include "cli/CliContext.h"
#include "cli/ExitCode.h"

namespace soramado::cli {

// status: the last run and the last good one, the episodes waiting oldest first, those missed
// since the last status, the free space against min-free, the timer's next run and the alerts
// in force. Notes this look in the library when it can be written.
ExitCode runStatus(CliContext& context, bool json);

}  // namespace soramado::cli
