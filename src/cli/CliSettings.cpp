#include "cli/CliContext.h"

#include "catalogue/ApiBaseUrl.h"
#include "library/Library.h"
#include "library/Subscriptions.h"
#include "library/XdgPaths.h"

#include <QDir>
#include <QFileInfo>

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
    settings.subscriptionsPath = Subscriptions::defaultPath();
    settings.libraryPath = Library::defaultPath();
    settings.musicDir = xdg::musicDir() + QStringLiteral("/soramado");
    return settings;
}

}  // namespace soramado::cli
