#pragma once

#include "session/EpisodeRecording.h"

#include <QString>

namespace soramado {

class Library;
class RunObserver;

// What a run that records does before anything else, so that no try is spent on a run that
// cannot work and none is lost to one that died.

// Makes `into` when missing. Throws RecorderError NoFfmpeg when `tools` has no ffmpeg, and
// TargetUnusable when the folder cannot be made or written.
void checkCanRecord(const RecordingTools& tools, const QString& into);

// What runs that died left: their temporary folders and files under `into` go (told through
// observer.leftoversRemoved), and their rows are due again without a try spent. Only a run
// holding the watch lock may do it. Throws AppError when the library cannot be written.
void cleanUpAfterDeadRuns(Library& library, const QString& into, RunObserver& observer);

}  // namespace soramado
