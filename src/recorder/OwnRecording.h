#pragma once

#include "library/EpisodeEntry.h"

#include <QString>

namespace soramado {

// Whether soramado may delete the episode's recording: its file is a regular file (not a link)
// under `folder`, the library names it as the episode's recording, and the episode_id tag it
// carries is the episode's own. A file soramado did not write, or cannot tell now, is never
// deleted.
bool isOwnRecording(const EpisodeEntry& entry, const QString& folder, const QString& ffprobePath);

}  // namespace soramado
