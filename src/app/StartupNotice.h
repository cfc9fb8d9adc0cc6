#pragma once

#include "desktop/BackgroundTimerStatus.h"
#include "library/EpisodeEntry.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace soramado {

// What the window has told the user of already, so that each thing is told once: the missed
// episodes by id, and the last background run that failed, by when it started. Kept as lines
// ("missed ID", "failed-run TIME") in a small file beside the library.
struct NoticeMemory {
    QStringList toldMissed;
    QString toldFailedRun;  // ISO 8601, UTC; empty: none

    bool operator==(const NoticeMemory&) const = default;
};

NoticeMemory noticeMemoryFrom(const QStringList& lines);
QStringList noticeMemoryLines(const NoticeMemory& memory);

// Where the memory is kept for the library at `libraryPath`.
QString noticeMemoryPath(const QString& libraryPath);

// The memory at `path` (none: nothing told yet); throws AppError as readLineFile does. Written
// in one step (a temporary file renamed over it); throws AppError "EFCreateError" when it
// cannot be.
NoticeMemory readNoticeMemory(const QString& path);
void writeNoticeMemory(const QString& path, const NoticeMemory& memory);

// Whether the last background run failed for a cause that is not an episode's: the catalogue
// or the network (exit code 3), unusable settings or subscriptions (2), output that could not
// be written (6), or a run systemd ended (a signal, its time limit, the out-of-memory killer).
// A failed recording or a missed episode (4) shows in the table; a run that found the lock
// taken (5) and one that found nothing asked for (1) are no failure to tell.
bool failedByNoEpisode(const BackgroundTimerStatus& status);

// What the window says when it starts, when there is something new since it last said it.
struct StartupNotice {
    // The episodes missed since the last notice, "series / title", in the library's order.
    QStringList missed;
    // Every episode the library holds as missed: what is told once this notice is shown.
    QStringList allMissedIds;
    // How the last background run ended, when it failed by no episode's fault and was not told.
    QString failedRun;
    QString failedRunStarted;  // ISO 8601, UTC

    bool empty() const { return missed.isEmpty() && failedRun.isEmpty(); }
    // The text on top of the Recordings window, and the desktop notification's.
    QString text() const;
    QString summary() const;
    // The memory once this notice is shown.
    NoticeMemory told(NoticeMemory memory) const;
};

StartupNotice startupNotice(const std::vector<EpisodeEntry>& entries, const BackgroundTimerStatus& timer,
                            const NoticeMemory& memory);

}  // namespace soramado
