#include "startup/Startup.h"

#include "common/AppError.h"
#include "common/ExecutableFile.h"
#include "common/TextDecoding.h"

#include <QFile>
#include <QFileInfo>

namespace soramado {

namespace {

QByteArray readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError("EFOpenError", QStringLiteral("ファイル %1 を開けません。%2").arg(path, file.errorString()));
    return file.readAll();
}

std::string_view viewOf(const QByteArray& bytes) { return {bytes.constData(), static_cast<std::size_t>(bytes.size())}; }

// The separator is always inserted, as users of ffmpegdir.txt expect from its one-line format.
QString inDir(const QString& dir, const char* program) { return dir + u'/' + QLatin1String(program); }

}  // namespace

bool FileExists(const QString& path) { return QFileInfo(path).isFile(); }

std::optional<QStringList> readKeywordFile(const QString& path) {
    if (!FileExists(path)) return std::nullopt;
    const QByteArray bytes = readWholeFile(path);
    return text::splitLines(text::decodeUtf8Strict(viewOf(bytes)));
}

FfmpegLocation locateFfmpeg(const QString& defaultDir, const QString& ffmpegDirFile) {
    if (isExecutableFile(inDir(defaultDir, "ffmpeg")))
        return {false, inDir(defaultDir, "ffmpeg"), inDir(defaultDir, "ffplay")};
    if (!FileExists(ffmpegDirFile)) return {};

    const QByteArray bytes = readWholeFile(ffmpegDirFile);
    const QStringList lines = text::splitLines(text::decodeByByteOrderMark(viewOf(bytes)));
    if (lines.isEmpty())
        throw AppError("EStringListError", QStringLiteral("リスト インデックスが範囲を超えています (0)"));
    const QString& dir = lines.first();
    if (!isExecutableFile(inDir(dir, "ffmpeg"))) return {};
    return {false, inDir(dir, "ffmpeg"), inDir(dir, "ffplay")};
}

}  // namespace soramado
