/*
 * Decides whether a file in the recording folder came from soramado, and deletes the file only in
 * that case. madeBySoramado checks the cheapest evidence first: the files the library records,
 * then the temporary names of recordings it would make, then the episode id cached for the file's
 * size and modification time, and last the file's tags as read with ffprobe. The first two sets
 * are built from the library on first use and kept for the life of the object.
 */
#include "recorder/OwnFiles.h"

#include "catalogue/EpisodeDuration.h"
#include "library/Library.h"
#include "playback/RecordingFolder.h"
#include "playback/RecordingTags.h"
#include "session/EpisodeFiling.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace soramado {

namespace {

// "<dir>/<stem>.m4a" for "<dir>/<stem>.part-XXXXXX.m4a".
QString finalNameOf(const QString& temporary) {
    static const QRegularExpression suffix(QStringLiteral(R"(\.part-[A-Za-z0-9]{6}\.m4a$)"));
    // "/m/show.part-a1B2c3.m4a" becomes "/m/show.m4a"; a name without this suffix stays as it is.
    QString final = temporary;
    return final.replace(suffix, QStringLiteral(".m4a"));
}

}  // namespace

OwnFiles::OwnFiles(Library& library, QString into, QString ffprobePath, const std::atomic_bool* stop)
    : library_(library), into_(std::move(into)), ffprobePath_(std::move(ffprobePath)), stop_(stop) {}

bool OwnFiles::madeBySoramado(const QString& file) {
    const QString path = QDir::cleanPath(file);
    if (!recordedFiles_) {
        // Both sets are filled together, so this one optional stands for both.
        recordedFiles_.emplace();
        targets_.emplace();
        for (const EpisodeEntry& entry : library_.entries()) {
            if (!entry.file.isEmpty()) recordedFiles_->insert(QDir::cleanPath(entry.file));
            // A target is kept for every entry, recorded or not, so a partial file of any known
            // episode is recognised.
            CatalogueEpisode episode{entry.info, airDayOf(entry.info.id), std::nullopt};
            const EpisodeTarget target = episodeTarget(into_, episode);
            targets_->insert(QDir::cleanPath(QDir(target.directory).filePath(target.fileName)));
        }
    }
    if (recordedFiles_->count(path)) return true;
    if (isTemporaryRecordingFile(path.section(u'/', -1)) && targets_->count(finalNameOf(path))) return true;

    struct stat info {};
    // lstat does not follow links, so a symlink or any other file that is not regular is never
    // taken as one of soramado's.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    const qint64 mtimeNs = qint64{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
    if (const std::optional<QString> cached = library_.cachedEpisodeId(path, info.st_size, mtimeNs))
        return !cached->isEmpty();
    const TagReading reading = readRecordingTags(path, ffprobePath_, stop_);
    return reading.outcome == TagReading::Outcome::Read && !reading.tags.episodeId.isEmpty();
}

bool OwnFiles::removeIfOwn(const QString& file) {
    struct stat info {};
    const QByteArray name = QFile::encodeName(file);
    // The file type is checked before madeBySoramado, so that no tags are read from a link or a
    // directory; unlink then removes the entry itself.
    if (::lstat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode) || !madeBySoramado(file)) return false;
    return ::unlink(name.constData()) == 0;
}

}  // namespace soramado
