#pragma once

#include "session/CatalogueEpisode.h"

#include <QString>

#include <functional>
#include <optional>

namespace soramado {

// The free space a run leaves on the target folder's file system: no recording starts that
// could take it below `minFreeBytes`.
struct DiskFloor {
    qint64 minFreeBytes = qint64{1} << 30;
    // The bytes free for this user on the file system holding the folder; nothing when unknown,
    // and then no recording is held back.
    std::function<std::optional<qint64>(const QString& folder)> freeBytes;
};

// statvfs's space available to an unprivileged user.
std::optional<qint64> availableBytes(const QString& folder);

// What a recording of the episode may take: its broadcast slot at a bit rate above any the
// broadcaster streams, or two hours of it when the slot is unknown.
qint64 expectedRecordingBytes(const CatalogueEpisode& episode);

// A recording held back because it could take the free space below the floor.
struct DiskLow {
    QString folder;
    qint64 freeBytes = 0;
    // The recording's expected size, with those of the recordings running beside it.
    qint64 neededBytes = 0;
    qint64 floorBytes = 0;
};

// "disk low: 1048576 bytes free, 144000 needed, min-free 1073741824": the reason kept with the
// episode's try that was not made.
QString diskLowReason(const DiskLow& low);

}  // namespace soramado
