#include "recorder/FailureCause.h"

#include <QFile>
#include <QRegularExpression>
#include <sys/statvfs.h>

#include <array>

namespace soramado {

namespace {

// strerror texts that speak of the folder being written, and of the way to the server.
constexpr std::array kNotTheEpisodes = {
    "No space left on device",   "Disk quota exceeded",
    "Read-only file system",     "Permission denied",
    "Connection refused",        "Network is unreachable",
    "No route to host",          "Failed to resolve hostname",
    "Name or service not known", "Temporary failure in name resolution",
};

}  // namespace

FailureCause failureCause(const RecordingOutcome& outcome, bool targetFull) {
    if (outcome.status == RecordingOutcome::Status::Stopped) return FailureCause::Interrupted;
    if (outcome.execError || targetFull) return FailureCause::NotTheEpisodes;
    for (const char* text : kNotTheEpisodes)
        if (outcome.reason.contains(QLatin1String(text))) return FailureCause::NotTheEpisodes;
    // Nothing ran and none of the above: the folder could not take a file, or the address is
    // not one ffmpeg may be given, which is the episode's.
    if (outcome.status == RecordingOutcome::Status::NotStarted &&
        !outcome.reason.contains(QLatin1String("not an http or https URL")))
        return FailureCause::NotTheEpisodes;
    return FailureCause::Episode;
}

bool targetIsFull(const QString& folder) {
    constexpr unsigned long long kRoomForARecording = 4ULL * 1024 * 1024;
    struct statvfs info {};
    if (statvfs(QFile::encodeName(folder).constData(), &info) != 0) return false;
    return static_cast<unsigned long long>(info.f_bavail) * info.f_frsize < kRoomForARecording;
}

QString failureKind(const QString& reason) {
    static const QRegularExpression specific(
        QStringLiteral(R"((?:https?|file|tcp|tls)://\S+|"[^"]*"|'[^']*'|0x[0-9a-fA-F]+|/\S+)"));
    return QString(reason).replace(specific, QStringLiteral("…"));
}

bool looksLikeOutage(const std::vector<QString>& reasonsOfEveryTry) {
    if (reasonsOfEveryTry.size() < 2) return false;
    const QString first = failureKind(reasonsOfEveryTry.front());
    for (const QString& reason : reasonsOfEveryTry)
        if (failureKind(reason) != first) return false;
    return true;
}

}  // namespace soramado
