/*
 * Checks done before a recording run. checkCanRecord refuses a run when no ffmpeg path is set or
 * the target folder cannot be made or written. cleanUpAfterDeadRuns clears what earlier runs left
 * under that folder and in the library.
 */
#include "recorder/RunPreparation.h"

#include "library/Library.h"
#include "playback/RecordingFolder.h"
#include "recorder/RecorderError.h"
#include "recorder/RunObserver.h"

#include <QDir>
#include <QFileInfo>

namespace soramado {

void checkCanRecord(const RecordingTools& tools, const QString& into) {
    if (tools.ffmpegPath.isEmpty()) throw RecorderError(RecorderErrorKind::NoFfmpeg, QStringLiteral("no ffmpeg"));
    // mkpath also succeeds on a folder that exists already, so the directory and writability test
    // below is still needed.
    if (!QDir().mkpath(into))
        throw RecorderError(RecorderErrorKind::TargetUnusable, QStringLiteral("cannot create the folder %1").arg(into));
    const QFileInfo info(into);
    if (!info.isDir() || !info.isWritable())
        throw RecorderError(RecorderErrorKind::TargetUnusable,
                            QStringLiteral("cannot write into the folder %1").arg(into));
}

void cleanUpAfterDeadRuns(Library& library, const QString& into, RunObserver& observer) {
    const QStringList removed = removeAbandonedRecordings(into);
    // The observer hears only when something was removed, but the library release runs either way.
    if (!removed.isEmpty()) observer.leftoversRemoved(removed);
    library.releaseAbandoned();
}

}  // namespace soramado
