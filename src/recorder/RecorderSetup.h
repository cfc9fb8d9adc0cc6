#pragma once

#include "library/Library.h"
#include "recorder/DiskFloor.h"
#include "recorder/RunAlerts.h"
#include "session/EpisodeRecording.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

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
    // feed-base-url, the address a web server gives `musicFolder`: a run that records brings the
    // podcast feeds of the recordings under it up to date. Empty: no feed is written.
    QString feedBaseUrl;
    QString musicFolder;
    // When a watch run tells of a situation (currentAlerts).
    AlertLimits alerts;
    // A run that comes longer than this after the one before finds the machine was off or
    // asleep: what left meanwhile was missed for "not running". The timer runs every 6 hours.
    std::chrono::seconds longGap = std::chrono::hours{24};
    // Called before the first recording of a run; what it returns is held until the last one
    // ends (a sleep inhibitor). Null, or returning null: nothing is held.
    std::function<std::shared_ptr<void>()> keepAwake;
    // The free space no recording may take the target folder below (the setting min-free).
    DiskFloor disk{qint64{1} << 30, availableBytes};
    // What a subscription without keeping of its own keeps (the settings keep and keep-days).
    Library::Keeping keeping;
};

}  // namespace soramado
