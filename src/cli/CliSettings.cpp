/*
 * Builds the command line's starting settings from the system environment. The API base URL and
 * feed settings are copied from systemEnvironment(), and ffmpeg is looked for with locateFfmpeg.
 * The subscriptions and library files take their default paths, and the music folder is a
 * "soramado" folder under the XDG music folder. SORAMADO_TEST_NOW can fix the clock.
 */
#include "cli/CliContext.h"
#include "library/Library.h"
#include "library/Subscriptions.h"
#include "library/XdgPaths.h"
#include "startup/Startup.h"
#include "startup/SystemEnvironment.h"

#include <QDir>
#include <QFileInfo>

namespace soramado::cli {

namespace {

QString executableIn(const QString& dir, const QString& program) {
    const QFileInfo info(QDir(dir).filePath(program));
    // Gives an empty string unless the path names a regular file that is executable, so a missing
    // ffprobe leaves its setting empty.
    return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

}  // namespace

CliSettings CliSettings::fromEnvironment() {
    CliSettings settings;
    const SystemEnvironment system = systemEnvironment();
    settings.apiBaseUrl = system.apiBaseUrl;
    settings.feedSettings = system.feedSettings;
    // The window's discovery: /usr/bin, else the folder named in ffmpegdir.txt here.
    try {
        const FfmpegLocation found =
            locateFfmpeg(system.defaultFfmpegDir, QDir(system.workDir).filePath(QStringLiteral("ffmpegdir.txt")));
        // When locateFfmpeg reports ffmpeg missing, both tool paths stay empty without any error
        // being recorded.
        if (!found.missing) {
            settings.ffmpegPath = found.ffmpegPath;
            // ffprobe is only looked for in the folder where ffmpeg was found, never elsewhere.
            settings.ffprobePath = executableIn(QFileInfo(found.ffmpegPath).path(), QStringLiteral("ffprobe"));
        }
    } catch (const std::exception& error) {
        // A throw from locateFfmpeg does not stop startup: its message is kept in ffmpegProblem
        // and the tool paths stay empty.
        settings.ffmpegProblem = QString::fromUtf8(error.what());
    }
    settings.subscriptionsPath = Subscriptions::defaultPath();
    settings.libraryPath = Library::defaultPath();
    settings.musicDir = xdg::musicDir() + QStringLiteral("/soramado");
    if (const QString now = qEnvironmentVariable("SORAMADO_TEST_NOW"); !now.isEmpty())
        settings.fixedNow = QDateTime::fromString(now, Qt::ISODate);
    return settings;
}

}  // namespace soramado::cli
