#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace soramado {

// True only for a file (not a directory), as start-up's existence tests expect.
bool FileExists(const QString& path);

// The lines of keys.txt, or nothing when the file does not exist. Throws AppError when the
// file cannot be read or is not UTF-8.
std::optional<QStringList> readKeywordFile(const QString& path);

struct FfmpegLocation {
    bool missing = true;
    QString ffmpegPath;
    QString ffplayPath;
};

// Where ffmpeg and ffplay are: `defaultDir` when it holds an executable ffmpeg; otherwise the
// directory named by the first line of `ffmpegDirFile`, when that holds one; otherwise
// `configuredDir` (the settings' ffmpeg-folder), when that holds one. ffplay is taken to lie
// beside ffmpeg. Throws AppError when ffmpegdir.txt is consulted but cannot be read or has no
// line.
FfmpegLocation locateFfmpeg(const QString& defaultDir, const QString& ffmpegDirFile,
                            const QString& configuredDir = QString());

// The executable `program` in `folder` (when not empty), else in the first directory of
// `pathVariable` (a PATH value; unset means /usr/local/bin:/usr/bin:/bin) that holds it;
// empty when there is none. Relative PATH entries are passed over.
QString findExecutable(const QString& program, const QString& folder, const QString& pathVariable);

}  // namespace soramado
