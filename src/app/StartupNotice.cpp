/*
 * Reads and writes the notice memory kept beside the library, and builds a StartupNotice from the
 * library's entries, the background timer's status and that memory. startupNotice keeps the missed
 * episodes whose ids are not in the memory, and a failed run whose UTC start differs from the
 * remembered one. told() gives the memory to write once the notice is shown, so the same things
 * are not told again.
 */
#include "app/StartupNotice.h"

#include "app/BackgroundRunText.h"
#include "common/AppError.h"
#include "common/LineFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace soramado {

namespace {

const QString kMissed = QStringLiteral("missed ");
const QString kFailedRun = QStringLiteral("failed-run ");

}  // namespace

NoticeMemory noticeMemoryFrom(const QStringList& lines) {
    NoticeMemory memory;
    for (const QString& line : lines) {
        // Lines with neither prefix are dropped; of several "failed-run " lines, the last wins.
        if (line.startsWith(kMissed)) memory.toldMissed.append(line.mid(kMissed.size()));
        else if (line.startsWith(kFailedRun)) memory.toldFailedRun = line.mid(kFailedRun.size());
    }
    return memory;
}

QStringList noticeMemoryLines(const NoticeMemory& memory) {
    QStringList lines;
    for (const QString& id : memory.toldMissed) lines.append(kMissed + id);
    // No line is written for an empty value, so reading the file back gives an empty value again.
    if (!memory.toldFailedRun.isEmpty()) lines.append(kFailedRun + memory.toldFailedRun);
    return lines;
}

QString noticeMemoryPath(const QString& libraryPath) {
    // The memory file sits in the library file's directory, whatever the library file is named.
    return QFileInfo(libraryPath).dir().filePath(QStringLiteral("window-notices.txt"));
}

NoticeMemory readNoticeMemory(const QString& path) {
    const std::optional<LineFile> file = readLineFile(path);
    // A file that is not there gives an empty memory, so every missed episode counts as new.
    return file ? noticeMemoryFrom(file->lines) : NoticeMemory();
}

void writeNoticeMemory(const QString& path, const NoticeMemory& memory) {
    // The directory is made first; a failure to open, write or commit throws with the path and the
    // file's error text.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    LineFile lines;
    lines.lines = noticeMemoryLines(memory);
    if (!file.open(QIODevice::WriteOnly) || file.write(lines.toBytes()) < 0 || !file.commit())
        throw AppError(ErrorKind::FCreateError, QStringLiteral("%1: %2").arg(path, file.errorString()));
}

bool failedByNoEpisode(const BackgroundTimerStatus& status) {
    // Only a status that is known, has a last end and is not running can count as a failure.
    if (status.reach != BackgroundTimerStatus::Reach::Known || !status.lastEnded || status.running) return false;
    const QString& result = status.lastResult;
    if (result == QLatin1String("success")) return false;
    if (result == QLatin1String("exit-code")) {
        const int code = status.lastExitStatus;
        return code == 2 || code == 3 || code == 6;
    }
    // A start that never came, or a run ended from outside.
    return result != QLatin1String("start-limit-hit");
}

QString StartupNotice::summary() const {
    if (!missed.isEmpty() && !failedRun.isEmpty())
        return QStringLiteral("Episodes were missed, and a background run failed");
    if (!failedRun.isEmpty()) return QStringLiteral("A background run failed");
    // For example, 3 missed episodes give "3 episodes were missed".
    return missed.size() == 1 ? QStringLiteral("An episode was missed")
                              : QStringLiteral("%1 episodes were missed").arg(missed.size());
}

QString StartupNotice::text() const {
    QStringList parts;
    if (!missed.isEmpty())
        parts << (missed.size() == 1
                      ? QStringLiteral("This episode left the catalogue before it could be recorded:\n")
                      : QStringLiteral("These %1 episodes left the catalogue before they could be recorded:\n")
                            .arg(missed.size())) +
                     missed.join(u'\n');
    if (!failedRun.isEmpty())
        parts << QStringLiteral("The last background run %1. The episodes it did not record stay due.").arg(failedRun);
    return parts.join(QStringLiteral("\n\n"));
}

NoticeMemory StartupNotice::told(NoticeMemory memory) const {
    // Only what the library still holds as missed is kept, so that the memory never outgrows it.
    memory.toldMissed = allMissedIds;
    // A notice with no failed run keeps the run remembered before.
    if (!failedRunStarted.isEmpty()) memory.toldFailedRun = failedRunStarted;
    return memory;
}

StartupNotice startupNotice(const std::vector<EpisodeEntry>& entries, const BackgroundTimerStatus& timer,
                            const NoticeMemory& memory) {
    StartupNotice notice;
    for (const EpisodeEntry& e : entries) {
        if (e.state != EpisodeState::Missed) continue;
        notice.allMissedIds.append(e.info.id);
        if (!memory.toldMissed.contains(e.info.id))
            notice.missed.append(e.info.seriesTitle + QStringLiteral(" / ") + e.info.episodeTitle);
    }
    // A failed run with no start time is not told, since there is nothing to remember it by.
    if (failedByNoEpisode(timer) && timer.lastRun) {
        const QString started = timer.lastRun->toUTC().toString(Qt::ISODate);
        // The comparison uses the UTC text that is stored, while the text shown uses local time.
        if (started != memory.toldFailedRun) {
            notice.failedRun =
                QStringLiteral("(%1): %2")
                    .arg(timer.lastRun->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")), lastRunEnd(timer));
            notice.failedRunStarted = started;
        }
    }
    return notice;
}

}  // namespace soramado
