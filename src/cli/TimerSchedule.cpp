/*
 * Reads the watch timer's next planned run from systemd. watchTimerNextRun runs systemctl with a
 * 2-second limit and keeps the first line it prints, and timerTimeFrom turns that line, when it is
 * "@SECONDS", into a UTC time.
 */
#include "cli/TimerSchedule.h"

#include "common/ChildProcess.h"

#include <chrono>
#include <string>

namespace soramado::cli {

std::optional<QDateTime> timerTimeFrom(const QString& printed) {
    const QString text = printed.trimmed();
    if (!text.startsWith(u'@')) return std::nullopt;
    bool ok = false;
    const qint64 seconds = text.mid(1).toLongLong(&ok);
    // Text after "@" that is not a number, or is zero or negative, gives no time; "@12" gives 12
    // seconds after the epoch, in UTC.
    if (!ok || seconds <= 0) return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

std::optional<QDateTime> watchTimerNextRun() {
    std::string printed;
    ChildOptions options;
    options.outputLine = [&printed](std::string_view line) {
        // Only the first output line is kept; any later line is ignored.
        if (printed.empty()) printed.assign(line);
    };
    options.errorLine = [](std::string_view) {};
    // A systemctl waiting for a user manager that does not answer must not hold status up.
    options.timeLimit = std::chrono::seconds{2};
    const ChildResult result = runChild({"systemctl", "--user", "show", "soramado-watch.timer", "--timestamp=unix",
                                         "--value", "--property=NextElapseUSecRealtime"},
                                        options);
    // A start failure such as a missing systemctl, a timeout or a non-zero exit all give no time.
    if (result.outcome != ChildResult::Outcome::Exited || result.exitCode != 0) return std::nullopt;
    return timerTimeFrom(QString::fromStdString(printed));
}

}  // namespace soramado::cli
