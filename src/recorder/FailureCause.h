#pragma once

#include "playback/RecordStream.h"

#include <QString>

#include <vector>

namespace soramado {

// Whose fault a recording that was not kept is. Only the episode's own failures count as a try
// and make it wait before the next one; the others leave it due at the next run.
enum class FailureCause {
    Episode,         // its stream is missing, cut, not audio, too short
    NotTheEpisodes,  // no network, the target folder unwritable or full, ffmpeg missing
    Interrupted,     // the run was stopped
};

// `targetFull`: the folder the recording was to go to has (next to) no room left, whatever
// ffmpeg said of it.
FailureCause failureCause(const RecordingOutcome& outcome, bool targetFull);

// Less than a few megabytes free where `folder` lies: a recording cannot fit.
bool targetIsFull(const QString& folder);

// The reason with what names one episode taken out (addresses, file names in quotes), so that
// failures of the same kind compare equal.
QString failureKind(const QString& reason);

// A run whose every try failed the same way met an outage of the stream server, not faults of
// its episodes; one failed try alone says nothing of the kind.
bool looksLikeOutage(const std::vector<QString>& reasonsOfEveryTry);

}  // namespace soramado
