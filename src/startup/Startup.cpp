#include "startup/Startup.h"

#include "common/AppError.h"
#include "common/ExecutableFile.h"
#include "common/SmallFile.h"
#include "common/TextDecoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace soramado {

namespace {

// A start-up file that FileExists found, read as every small file soramado reads is (a regular
// file of at most 1 MiB, opened without waiting); one it refuses fails in the window's words.
QByteArray readStartupFile(const QString& path) {
    const auto cannotOpen = [&](const QString& why) {
        return AppError(ErrorKind::FOpenError, QStringLiteral("ファイル %1 を開けません。%2").arg(path, why), why);
    };
    std::optional<QByteArray> bytes;
    try {
        bytes = readSmallFile(path);
    } catch (const AppError& error) {
        throw cannotOpen(error.message());
    }
    if (!bytes) throw cannotOpen(QStringLiteral("%1 is gone").arg(path));
    return std::move(*bytes);
}

std::string_view viewOf(const QByteArray& bytes) { return {bytes.constData(), static_cast<std::size_t>(bytes.size())}; }

// The separator is always inserted, as users of ffmpegdir.txt expect from its one-line format.
QString inDir(const QString& dir, const char* program) { return dir + u'/' + QLatin1String(program); }

}  // namespace

bool FileExists(const QString& path) { return QFileInfo(path).isFile(); }

std::optional<QStringList> readKeywordFile(const QString& path) {
    if (!FileExists(path)) return std::nullopt;
    const QByteArray bytes = readStartupFile(path);
    return text::splitLines(text::decodeUtf8Strict(viewOf(bytes)));
}

FfmpegLocation locateFfmpeg(const QString& defaultDir, const QString& ffmpegDirFile, const QString& configuredDir) {
    if (isExecutableFile(inDir(defaultDir, "ffmpeg")))
        return {false, inDir(defaultDir, "ffmpeg"), inDir(defaultDir, "ffplay")};
    const auto configured = [&]() -> FfmpegLocation {
        if (configuredDir.isEmpty() || !isExecutableFile(inDir(configuredDir, "ffmpeg"))) return {};
        return {false, inDir(configuredDir, "ffmpeg"), inDir(configuredDir, "ffplay")};
    };
    if (!FileExists(ffmpegDirFile)) return configured();

    const QByteArray bytes = readStartupFile(ffmpegDirFile);
    const QStringList lines = text::splitLines(text::decodeByByteOrderMark(viewOf(bytes)));
    if (lines.isEmpty())
        throw AppError(ErrorKind::StringListError, QStringLiteral("リスト インデックスが範囲を超えています (0)"));
    const QString& dir = lines.first();
    if (!isExecutableFile(inDir(dir, "ffmpeg"))) return configured();
    return {false, inDir(dir, "ffmpeg"), inDir(dir, "ffplay")};
}

QString findExecutable(const QString& program, const QString& folder, const QString& pathVariable) {
    if (!folder.isEmpty() && isExecutableFile(QDir(folder).filePath(program))) return QDir(folder).filePath(program);
    // Without PATH (a service's empty environment) the system's default search path applies.
    const QString path = pathVariable.isEmpty() ? QStringLiteral("/usr/local/bin:/usr/bin:/bin") : pathVariable;
    for (const QString& dir : path.split(u':')) {
        // An empty entry would mean the working directory: never a place to run ffmpeg from.
        if (!QDir::isAbsolutePath(dir)) continue;
        const QString candidate = QDir(dir).filePath(program);
        if (isExecutableFile(candidate)) return QDir::cleanPath(candidate);
    }
    return {};
}

}  // namespace soramado
