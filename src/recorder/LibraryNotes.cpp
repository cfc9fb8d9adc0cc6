/*
 * Writes finished recordings into the library. noteRecorded marks the episode recorded and caches
 * the file's episode id, keyed by the file's size and modification time. noteOutsideRecording
 * first notes the episode and marks its recording, so that a recording made elsewhere takes the
 * same path.
 */
#include "recorder/LibraryNotes.h"

#include "common/AppError.h"
#include "library/Library.h"

#include <QFile>
#include <sys/stat.h>

namespace soramado {

void noteRecorded(Library& library, const QString& id, const RecordingOutcome& outcome) {
    library.markRecorded(id, outcome.filePath, outcome.bytes, outcome.seconds, outcome.streamSeconds,
                         outcome.slotSeconds);
    struct stat info {};
    // A file that lstat cannot reach still stays marked recorded; only the cache is skipped.
    if (lstat(QFile::encodeName(outcome.filePath).constData(), &info) != 0) return;
    try {
        library.cacheEpisodeId(outcome.filePath, info.st_size,
                               qint64{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec, id);
    } catch (const AppError&) {
        // Its tags are read again next time instead.
    }
}

bool noteOutsideRecording(Library& library, const EpisodeInfo& episode, const RecordingOutcome& outcome) {
    if (outcome.status != RecordingOutcome::Status::Recorded) return false;
    library.noteSeen(episode);
    library.markRecording(episode.id);
    noteRecorded(library, episode.id, outcome);
    return true;
}

}  // namespace soramado
