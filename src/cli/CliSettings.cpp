#include "cli/CliContext.h"

#include "catalogue/ApiBaseUrl.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace soramado::cli {

namespace {

QString executableIn(const QString& dir, const QString& program) {
    const QFileInfo info(QDir(dir).filePath(program));
    return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

}  // namespace

CliSettings CliSettings::fromEnvironment() {
    CliSettings settings;
    settings.apiBaseUrl = ApiBaseUrl();
    settings.feedSettings = FeedClientSettings::fromEnvironment();
    settings.ffmpegPath = executableIn(QStringLiteral("/usr/bin"), QStringLiteral("ffmpeg"));
    settings.ffprobePath = executableIn(QStringLiteral("/usr/bin"), QStringLiteral("ffprobe"));
    settings.configDir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/soramado";
    settings.dataDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/soramado";
    settings.musicDir = QStandardPaths::writableLocation(QStandardPaths::MusicLocation) + "/soramado";
    return settings;
}

}  // namespace soramado::cli
