#pragma once

#include "library/Library.h"
#include "recorder/DiskFloor.h"
#include "session/EpisodeRecording.h"

#include <QString>

#include <chrono>

namespace soramado {

// What a run needs of the machine, filled by a front end from its settings (AppSettings).
struct RecorderSetup {
    // ffmpeg (an empty path: not found; a run then records nothing) and ffprobe.
    RecordingTools tools;
    QString libraryPath;
    QString subscriptionsPath;
    // The clock rows are stamped with and back-offs are measured against; the busy timeout.
    LibraryOptions library;
    // How long a run waits for another one to let go of the watch lock before giving up.
    std::chrono::milliseconds lockWait{std::chrono::minutes{10}};
    // The free space no recording may take the target folder below (the setting min-free).
    DiskFloor disk{qint64{1} << 30, availableBytes};
    // What a subscription without keeping of its own keeps (the settings keep and keep-days).
    Library::Keeping keeping;
};

}  // namespace soramado
