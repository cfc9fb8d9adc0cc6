#include "recorder/RecordedFiles.h"

#include "common/AppError.h"
#include "common/ChildProcess.h"
#include "library/Library.h"
#include "playback/RecordingFolder.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <sys/stat.h>

namespace soramado {

namespace {

using namespace std::chrono_literals;

// The tags soramado writes, as ffprobe reads them; empty when the file cannot be read.
QJsonObject tagsOf(const QString& ffprobePath, const QString& file) {
    std::string json;
    ChildOptions options;
    options.outputLine = [&](std::string_view line) { json.append(line).append("\n"); };
    options.timeLimit = 30s;
    const ChildResult result =
        runChild({QFile::encodeName(ffprobePath).toStdString(), "-v", "quiet", "-show_entries",
                  "format_tags=episode_id,title,album,date", "-of", "json", QFile::encodeName(file).toStdString()},
                 options);
    if (result.outcome != ChildResult::Outcome::Exited || result.exitCode != 0) return {};
    const QJsonObject format = QJsonDocument::fromJson(QByteArray::fromStdString(json))["format"].toObject();
    return format["tags"].toObject();
}

template <typename Write>
void bestEffort(Write write) {
    try {
        write();
    } catch (const AppError&) {
        // Read again next time, or noted by the run's own recording.
    }
}

}  // namespace

std::map<QString, FoundRecording> recordingsOnDisk(const QString& folder, const QString& ffprobePath, Library& library,
                                                   bool note) {
    std::map<QString, FoundRecording> found;
    if (ffprobePath.isEmpty()) return found;
    QDirIterator it(folder, {QStringLiteral("*.m4a")}, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // What a recording in progress, or one a dead run left, writes: not a recording yet.
        if (isTemporaryRecordingFile(it.fileName())) continue;
        struct stat info {};
        if (lstat(QFile::encodeName(file).constData(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        const qint64 mtimeNs = qint64{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
        const qint64 size = info.st_size;
        std::optional<QString> id = library.cachedEpisodeId(file, size, mtimeNs);
        if (!id) {
            const QJsonObject tags = tagsOf(ffprobePath, file);
            id = tags["episode_id"].toString();
            if (note && !id->isEmpty()) {
                EpisodeInfo episode;
                episode.id = *id;
                episode.episodeTitle = tags["title"].toString();
                episode.seriesTitle = tags["album"].toString();
                episode.airDate = tags["date"].toString();
                bestEffort([&] { library.noteFoundRecording(episode, file, size); });
            }
            if (note) bestEffort([&] { library.cacheEpisodeId(file, size, mtimeNs, *id); });
        }
        if (!id->isEmpty() && !found.count(*id)) found[*id] = {file, size};
    }
    return found;
}

}  // namespace soramado
