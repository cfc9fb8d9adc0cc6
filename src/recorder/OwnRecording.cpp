#include "recorder/OwnRecording.h"

#include "playback/RecordingTags.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace soramado {

bool isOwnRecording(const EpisodeEntry& entry, const QString& folder, const QString& ffprobePath) {
    if (entry.state != EpisodeState::Recorded || entry.file.isEmpty() || folder.isEmpty()) return false;
    const QString file = QDir::cleanPath(entry.file);
    const QString root = QFileInfo(folder).canonicalFilePath();
    // Links anywhere on the way could lead out of the folder: the real path must be the same.
    if (root.isEmpty() || QFileInfo(file).canonicalFilePath() != file || !file.startsWith(root + u'/')) return false;
    struct stat info {};
    if (lstat(QFile::encodeName(file).constData(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    const TagReading reading = readRecordingTags(file, ffprobePath);
    return reading.outcome == TagReading::Outcome::Read && !reading.tags.episodeId.isEmpty() &&
           reading.tags.episodeId == entry.info.id;
}

}  // namespace soramado
