#pragma once

#include "cli/CliContext.h"
#include "cli/ExitCode.h"

namespace soramado::cli {

// Writes the podcast feeds of the recordings in the music folder and prints each feed's address,
// title and number of episodes, tab-separated. Without feed-base-url nothing is written and the
// message says how to set it (BadUsage); a feed that could not be written makes RecordingFailure.
ExitCode runFeeds(CliContext& context);

}  // namespace soramado::cli
