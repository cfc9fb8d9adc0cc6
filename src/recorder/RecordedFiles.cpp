#include "recorder/RecordedFiles.h"

#include "common/AppError.h"
#include "library/Library.h"
#include "playback/RecordingFolder.h"
#include "playback/RecordingTags.h"
#include "session/EpisodeFiling.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

#include <optional>

namespace soramado {

namespace {

template <typename Write>
void bestEffort(Write write) {
    try {
        write();
    } catch (const AppError&) {
        // Read again next time, or noted by the run's own recording.
    }
}

EpisodeInfo episodeTagged(const RecordingTags& tags) {
    EpisodeInfo episode;
    episode.id = tags.episodeId;
    episode.episodeTitle = tags.title;
    episode.seriesTitle = tags.album;
    episode.airDate = tags.date;
    return episode;
}

}  // namespace

RecordingsOnDisk recordingsOnDisk(const QString& folder, const QString& ffprobePath, Library& library, bool note) {
    RecordingsOnDisk onDisk;
    // Read at once, not looked up file by file.
    const QSet<QString> recorded = note ? library.recordedIds() : QSet<QString>();
    std::vector<Library::FileTag> read;
    std::vector<Library::RecordingOnDisk> found;
    QDirIterator it(folder, {QStringLiteral("*.m4a")}, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // What a recording in progress, or one a dead run left, writes: not a recording yet.
        if (isTemporaryRecordingFile(it.fileName())) continue;
        struct stat info {};
        if (lstat(QFile::encodeName(file).constData(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        const qint64 mtimeNs = qint64{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
        const qint64 size = info.st_size;
        std::optional<RecordingTags> tags;
        std::optional<QString> id = library.cachedEpisodeId(file, size, mtimeNs);
        if (!id) {
            const TagReading reading = readRecordingTags(file, ffprobePath);
            // Neither is "no tag": the file is read again by the next run.
            if (reading.outcome == TagReading::Outcome::Unreadable) onDisk.unread.push_back({file, reading.problem});
            if (reading.outcome == TagReading::Outcome::Unusable) onDisk.unusable.push_back({file, reading.problem});
            if (reading.outcome != TagReading::Outcome::Read) continue;
            tags = reading.tags;
            id = tags->episodeId;
            read.push_back({file, size, mtimeNs, *id});
        }
        if (id->isEmpty() || onDisk.byEpisode.count(*id)) continue;
        onDisk.byEpisode[*id] = {file, size};
        if (!note || recorded.contains(*id)) continue;
        // Read before by a dry run, or a note that failed: its titles are read again.
        if (!tags) {
            const TagReading again = readRecordingTags(file, ffprobePath);
            if (again.outcome == TagReading::Outcome::Read && again.tags.episodeId == *id) tags = again.tags;
        }
        if (tags) found.push_back({episodeTagged(*tags), file, size});
    }
    bestEffort([&] { library.cacheEpisodeIds(read); });
    if (note) bestEffort([&] { library.noteFoundRecordings(found); });
    return onDisk;
}

const UnreadRecording* unreadFileOf(const RecordingsOnDisk& onDisk, const QString& folder,
                                    const CatalogueEpisode& episode) {
    const QString directory = QDir::cleanPath(episodeTarget(folder, episode).directory);
    for (const UnreadRecording& unread : onDisk.unread)
        if (QFileInfo(unread.file).absolutePath() == directory) return &unread;
    return nullptr;
}

}  // namespace soramado
