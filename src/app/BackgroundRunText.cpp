/*
 * Turns the background timer's status into the sentences shown under its switch. Fixed tables map
 * exit codes and systemd's result words to plain text. lastRunEnd picks one of these by the result
 * word, and backgroundRunText puts the next run, the last run and its end into one line. When
 * systemd cannot be asked, a single sentence says why instead.
 */
#include "app/BackgroundRunText.h"

#include <QStringList>

#include <array>
#include <utility>

namespace soramado {

namespace {

// soramado-cli's exit codes (its --help, "Exit codes"), as a person reads them.
constexpr std::array<std::pair<int, const char*>, 8> kExitCodes = {{
    {0, "done"},
    {1, "nothing found that was asked for"},
    {2, "a keyword, a setting or the subscriptions file cannot be used"},
    {3, "no network, or the catalogue failed"},
    {4, "a recording failed, an episode was missed, or the library or music folder cannot be used"},
    {5, "another run kept the library locked"},
    {6, "its output could not be written"},
    {7, "done, and found something to look at (soramado-cli status)"},
}};

// systemd's words for how a service ended, other than by its exit code.
constexpr std::array<std::pair<const char*, const char*>, 6> kResults = {{
    {"timeout", "stopped: it ran longer than its time limit"},
    {"core-dump", "crashed"},
    {"watchdog", "stopped by systemd's watchdog"},
    {"oom-kill", "ended by the out-of-memory killer"},
    {"start-limit-hit", "not started: it was started too often"},
    {"resources", "could not be started"},
}};

// The time must be set: both callers pass an optional only after checking it holds one.
QString shownTime(const std::optional<QDateTime>& time) {
    return time->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

}  // namespace

QString exitCodeMeaning(int code) {
    for (const auto& [value, meaning] : kExitCodes)
        if (value == code) return QString::fromLatin1(meaning);
    // An unknown code gets this generic text, and lastRunEnd tells it apart by its "exit code"
    // opening.
    return QStringLiteral("exit code %1").arg(code);
}

QString lastRunEnd(const BackgroundTimerStatus& status) {
    const QString& result = status.lastResult;
    if (result == QLatin1String("success")) return exitCodeMeaning(0);
    if (result == QLatin1String("exit-code")) {
        const QString meaning = exitCodeMeaning(status.lastExitStatus);
        // An unknown code already shows its number, so 42 gives "failed: exit code 42"; a known 3
        // gives "failed: no network, or the catalogue failed (exit code 3)".
        if (meaning.startsWith(QLatin1String("exit code"))) return QStringLiteral("failed: ") + meaning;
        return QStringLiteral("failed: %1 (exit code %2)").arg(meaning).arg(status.lastExitStatus);
    }
    // For a run ended by a signal, lastExitStatus holds the signal's number.
    if (result == QLatin1String("signal")) return QStringLiteral("killed by signal %1").arg(status.lastExitStatus);
    for (const auto& [word, meaning] : kResults)
        if (result == QLatin1String(word)) return QString::fromLatin1(meaning);
    // A result word missing from both tables is shown as systemd gave it.
    return QStringLiteral("ended: %1").arg(result);
}

QString backgroundRunText(const BackgroundTimerStatus& status) {
    using Reach = BackgroundTimerStatus::Reach;
    // Every state but Known returns one sentence here; only Known goes on to build the status line
    // below.
    switch (status.reach) {
    case Reach::Asking: return QStringLiteral("Asking systemd\u2026");
    case Reach::NoSystemd:
        return QStringLiteral(
                   "There is no user systemd here (%1), so nothing records in the background. Use \"Record now\", "
                   "or run soramado-cli watch from a scheduler of your own.")
            .arg(status.detail);
    case Reach::NotInstalled:
        return QStringLiteral(
                   "systemd does not know %1 (%2): install soramado's package, or copy the unit files into "
                   "~/.config/systemd/user.")
            .arg(QLatin1String("soramado-watch.timer"), status.detail);
    case Reach::Failed: return QStringLiteral("systemd did not answer: %1").arg(status.detail);
    case Reach::Known: break;
    }
    QStringList parts;
    if (status.running) parts << QStringLiteral("A run is going on now.");
    if (status.enabled && status.nextRun) parts << QStringLiteral("Next run: %1.").arg(shownTime(status.nextRun));
    else if (status.enabled) parts << QStringLiteral("Switched on; the timer starts with your next login.");
    else parts << QStringLiteral("Switched off.");
    if (status.lastRun) {
        QString last = QStringLiteral("Last run: %1").arg(shownTime(status.lastRun));
        // How the last run ended is added only when that end is known and no run is going on now.
        if (status.lastEnded && !status.running) last += QStringLiteral(", ") + lastRunEnd(status);
        parts << last + u'.';
    } else {
        parts << QStringLiteral("No run yet.");
    }
    // Example: enabled, not running, with both times set gives "Next run: ... Last run: ...,
    // done."
    return parts.join(u' ');
}

}  // namespace soramado
