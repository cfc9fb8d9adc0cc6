/*
 * Gives the free-space figures the disk floor works with: what statvfs reports as free for an
 * unprivileged user on the folder's file system, an upper estimate of a recording's size, and the
 * text kept when a recording is held back.
 */
#include "recorder/DiskFloor.h"

#include <QFile>
#include <sys/statvfs.h>

namespace soramado {

namespace {

// 192 kbit/s: more than the AAC streams of the catalogue (48 to 128 kbit/s) and their
// container take.
constexpr qint64 kBytesPerSecond = 192'000 / 8;
// The slot assumed when the duration is missing, zero or negative: 7200 s × 24,000 B/s =
// 172,800,000 bytes.
constexpr qint64 kUnknownSlotSeconds = 2 * 3600;

}  // namespace

std::optional<qint64> availableBytes(const QString& folder) {
    struct statvfs info {};
    if (statvfs(QFile::encodeName(folder).constData(), &info) != 0) return std::nullopt;
    // f_bavail counts blocks of f_frsize bytes; both are widened first, so the product does not
    // overflow.
    return static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize);
}

QString diskLowReason(const DiskLow& low) {
    return QStringLiteral("disk low: %1 bytes free, %2 needed, min-free %3")
        .arg(low.freeBytes)
        .arg(low.neededBytes)
        .arg(low.floorBytes);
}

qint64 expectedRecordingBytes(const CatalogueEpisode& episode) {
    const qint64 seconds =
        episode.durationSeconds && *episode.durationSeconds > 0 ? *episode.durationSeconds : kUnknownSlotSeconds;
    // A 30-minute slot gives 1800 × 24,000 = 43,200,000 bytes.
    return seconds * kBytesPerSecond;
}

}  // namespace soramado
