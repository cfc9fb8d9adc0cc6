#pragma once

#include "library/EpisodeEntry.h"
#include "playback/RecordStream.h"

#include <QString>

#include <optional>

namespace soramado {

// Notes a recording the window made of a listed episode in the library at `libraryPath`, as a
// run notes its own (noteOutsideRecording), so that no run records the episode again and the
// history lists it. Runs on the recording's thread: a library that another process holds is
// waited for there, never in the window. Returns the message for the user when the library
// could not note it; nothing when it did, or when the recording was not kept.
std::optional<QString> noteWindowRecording(const QString& libraryPath, const EpisodeInfo& episode,
                                           const RecordingOutcome& outcome);

}  // namespace soramado
