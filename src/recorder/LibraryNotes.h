#pragma once

#include "library/EpisodeEntry.h"
#include "playback/RecordStream.h"

#include <QString>

namespace soramado {

class Library;

// A kept recording of the episode `id` (noted already), written into the library: recorded,
// with its file, size and lengths; the file's episode id is cached too, so that the next look
// at the folder need not read its tags. Throws AppError when the library cannot note it; a
// cache that cannot be written is passed over.
void noteRecorded(Library& library, const QString& id, const RecordingOutcome& outcome);

// A recording made outside a run (the window's own record mode), kept in the library as a run
// keeps its own: the episode noted, one try spent, recorded with the outcome's file. A run then
// never records it again and the history lists it. Only a Recorded outcome is noted (true);
// any other leaves the library as it was (false), since a failure outside a run is its
// maker's to report and must not hold back a run's own tries. Throws AppError when the
// library cannot be written.
bool noteOutsideRecording(Library& library, const EpisodeInfo& episode, const RecordingOutcome& outcome);

}  // namespace soramado
