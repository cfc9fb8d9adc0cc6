#pragma once

#include "desktop/BackgroundTimerStatus.h"

#include <QString>

namespace soramado {

// What an exit code of soramado-cli means, in the words its --help uses: "done" for 0,
// "no network or the catalogue failed" for 3...
QString exitCodeMeaning(int code);

// How the last background run ended: "done", "failed: no network or the catalogue failed
// (exit code 3)", "killed by signal 9", ...
QString lastRunEnd(const BackgroundTimerStatus& status);

// The line under the "Record followed series in the background" switch: when the next and
// the last run are, and how the last one ended; or plainly why nothing records in the
// background. Times in local time.
QString backgroundRunText(const BackgroundTimerStatus& status);

}  // namespace soramado
