/*
 * Builds a one-time snapshot of the recorder's state for the status command and prints it as
 * aligned text or indented JSON. runStatus fills a Status from the library, opened with its clock
 * fixed to one `now`, then adds the music folder's free space and the timer's next run. Each
 * status call records a look under kLook, so the missed list shows only episodes missed since the
 * previous status call. The snapshot is gathered fully before anything is printed, and both
 * printers read only that snapshot.
 */
#include "cli/StatusCommand.h"

#include "cli/AlertText.h"
#include "cli/CliOutput.h"
#include "cli/LibraryCommands.h"
#include "common/AppError.h"
#include "library/Library.h"
#include "recorder/RunAlerts.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStorageInfo>

#include <chrono>

namespace soramado::cli {

namespace {

// What status looks at; its last look dates "missed since".
const QString kLook = QStringLiteral("status");

// Everything printed comes from this snapshot; `now` is read once so every "ago" and due time
// agrees.
struct Status {
    QDateTime now;
    std::optional<RunRecord> lastRun;
    std::optional<RunRecord> lastGoodRun;
    std::vector<EpisodeEntry> due;
    std::vector<EpisodeEntry> missed;
    std::optional<QDateTime> lastLook;
    std::vector<Alert> alerts;
    QString folder;
    std::optional<qint64> freeBytes;
    std::optional<QDateTime> nextRun;
};

// The free space of the disk the folder is on, or will be on once made.
std::optional<qint64> freeSpaceAt(const QString& folder) {
    // Walks up to the nearest folder that exists: for "/srv/music/new/a" with only "/srv/music"
    // present, the space of "/srv/music" is read. At the root, path() returns the same string,
    // which ends the loop.
    QString existing = folder;
    while (!existing.isEmpty() && !QFileInfo(existing).isDir()) {
        const QString parent = QFileInfo(existing).path();
        if (parent == existing) break;
        existing = parent;
    }
    const QStorageInfo storage(existing);
    // No number is given for an unknown or unmounted volume, and the printers then show "not
    // known".
    if (!storage.isValid() || !storage.isReady()) return std::nullopt;
    return storage.bytesAvailable();
}

// Local time to the minute; the JSON output uses UTC instead.
QString shownTime(const QDateTime& time) { return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")); }

// An error takes precedence over "did not reach the catalogue". Zero counts are left out except
// "recorded", e.g. "... ago), 42 s, 3 recorded, 1 failed by the episode's own fault".
QString runText(const RunRecord& run, const QDateTime& now) {
    QStringList parts{shownTime(run.started) + QStringLiteral(" (") + spanText(run.started, now) +
                      QStringLiteral(" ago)")};
    // Seconds are rounded to whole numbers: 41.6 shows as "42 s".
    parts << QStringLiteral("%1 s").arg(run.seconds, 0, 'f', 0);
    if (!run.error.isEmpty()) parts << QStringLiteral("ended early: ") + flat(run.error);
    else if (!run.reachedCatalogue) parts << QStringLiteral("did not reach the catalogue");
    parts << QStringLiteral("%1 recorded").arg(run.recorded);
    if (run.failedEpisode > 0) parts << QStringLiteral("%1 failed by the episode's own fault").arg(run.failedEpisode);
    if (run.failedOther > 0) parts << QStringLiteral("%1 failed by no fault of the episode").arg(run.failedOther);
    if (run.seriesUnread > 0) parts << QStringLiteral("%1 series unreadable").arg(run.seriesUnread);
    if (run.stopped) parts << QStringLiteral("stopped");
    return parts.join(QStringLiteral(", "));
}

// A time is written as UTC ISO text and a missing one as JSON null.
QJsonValue timeJson(const std::optional<QDateTime>& time) {
    return time ? QJsonValue(time->toUTC().toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null);
}

QJsonValue runJson(const std::optional<RunRecord>& run) {
    if (!run) return QJsonValue::Null;
    return QJsonObject{
        {"started", timeJson(run->started)},
        {"seconds", run->seconds},
        {"reached_catalogue", run->reachedCatalogue},
        {"recorded", run->recorded},
        {"failed_episode", run->failedEpisode},
        {"failed_other", run->failedOther},
        {"series_unread", run->seriesUnread},
        {"stopped", run->stopped},
        {"error", run->error.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(run->error)},
        {"good", run->good()},
    };
}

QJsonObject episodeJson(const EpisodeEntry& e) {
    return QJsonObject{{"episode_id", e.info.id},
                       {"series_title", e.info.seriesTitle},
                       {"title", e.info.episodeTitle},
                       {"state", stateName(e.state)},
                       {"last_error", e.lastError.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(e.lastError)}};
}

void printStatusJson(std::ostream& out, const Status& s, qint64 floor) {
    QJsonArray due;
    for (const EpisodeEntry& e : s.due) {
        QJsonObject o = episodeJson(e);
        o.insert("due_since", timeJson(e.firstSeen));
        // A first-seen time after `now` is clamped to 0; one 90 s before `now` gives 90.
        o.insert("due_seconds", static_cast<double>(std::max<qint64>(0, e.firstSeen.secsTo(s.now))));
        due.append(o);
    }
    QJsonArray missed;
    for (const EpisodeEntry& e : s.missed) {
        QJsonObject o = episodeJson(e);
        o.insert("missed_at", timeJson(e.missedAt));
        missed.append(o);
    }
    QJsonArray alerts;
    for (const Alert& a : s.alerts)
        alerts.append(
            QJsonObject{{"kind", alertKindName(a.kind)},
                        {"subject", a.subject.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(a.subject)},
                        {"since", timeJson(a.since)},
                        {"text", alertText(a, s.now)}});
    const QJsonObject object{
        {"now", timeJson(s.now)},
        {"last_run", runJson(s.lastRun)},
        {"last_good_run", runJson(s.lastGoodRun)},
        {"due", due},
        {"missed_since_last_look", missed},
        {"last_look", timeJson(s.lastLook)},
        {"folder", s.folder},
        {"free_bytes", s.freeBytes ? QJsonValue(static_cast<double>(*s.freeBytes)) : QJsonValue(QJsonValue::Null)},
        {"min_free_bytes", static_cast<double>(floor)},
        {"next_run", timeJson(s.nextRun)},
        {"alerts", alerts},
    };
    out << QJsonDocument(object).toJson(QJsonDocument::Indented).toStdString();
}

void printStatusText(std::ostream& out, const Status& s, qint64 floor) {
    // Every value is passed through flat before it is written after its fixed-width label.
    const auto line = [&out](const char* label, const QString& text) {
        out << label << flat(text).toStdString() << '\n';
    };
    line("last run:       ", s.lastRun ? runText(*s.lastRun, s.now) : QStringLiteral("none yet"));
    line("last good run:  ", s.lastGoodRun ? runText(*s.lastGoodRun, s.now) : QStringLiteral("none yet"));
    line("next run:       ",
         s.nextRun ? shownTime(*s.nextRun) : QStringLiteral("not known (systemd knows no soramado-watch.timer here)"));
    // The ": too low" suffix appears only when free space is strictly below min-free.
    line("free space:     ", s.freeBytes ? QStringLiteral("%1 on the disk of %2, min-free %3%4")
                                               .arg(sizeText(*s.freeBytes), s.folder, sizeText(floor),
                                                    *s.freeBytes < floor ? QStringLiteral(": too low") : QString())
                                         : QStringLiteral("not known for ") + s.folder);
    line("due:            ", QString::number(s.due.size()));
    for (const EpisodeEntry& e : s.due)
        printLine(out, {QStringLiteral("  due %1").arg(spanText(e.firstSeen, s.now)), e.info.seriesTitle,
                        e.info.episodeTitle, e.lastError.isEmpty() ? QStringLiteral("-") : e.lastError});
    line("missed:         ", QStringLiteral("%1 since %2")
                                 .arg(s.missed.size())
                                 .arg(s.lastLook ? shownTime(*s.lastLook) : QStringLiteral("ever")));
    for (const EpisodeEntry& e : s.missed)
        printLine(out, {QStringLiteral("  missed"), e.info.seriesTitle, e.info.episodeTitle,
                        e.lastError.isEmpty() ? QStringLiteral("never tried") : e.lastError});
    line("alerts:         ", QString::number(s.alerts.size()));
    for (const Alert& a : s.alerts) line("  ", alertText(a, s.now));
}

}  // namespace

// Returns Done after printing; library errors are passed to failLibrary.
ExitCode runStatus(CliContext& context, bool json) {
    Status s;
    s.now = context.now();
    AlertLimits limits;
    // Alerts treat data older than staleAfterHours as stale.
    limits.staleAfter = std::chrono::hours{context.settings.staleAfterHours};
    try {
        LibraryOptions options;
        // Lets status show a library this user may not write to.
        options.readOnlyWhenUnwritable = true;
        // The library reads the same fixed `now` as the snapshot, so its times match what is
        // printed.
        options.clock = [now = s.now] { return now; };
        Library library = Library::open(context.settings.libraryPath, options);
        s.lastRun = library.lastRun();
        s.lastGoodRun = library.lastGoodRun();
        s.lastLook = library.lastLook(kLook);
        // Entries awaiting recording become due. Missed entries count only with a missedAt after
        // the last look, or any missedAt when there was no look. A missed entry with no missedAt
        // and every other state is left out.
        for (EpisodeEntry& e : library.entries(Library::Filter::All)) {
            if (e.awaitsRecording()) s.due.push_back(std::move(e));
            else if (e.state == EpisodeState::Missed && e.missedAt && (!s.lastLook || *e.missedAt > *s.lastLook))
                s.missed.push_back(std::move(e));
        }
        // Oldest first; stable_sort keeps the library's order among equal first-seen times.
        std::stable_sort(s.due.begin(), s.due.end(),
                         [](const EpisodeEntry& a, const EpisodeEntry& b) { return a.firstSeen < b.firstSeen; });
        s.alerts = currentAlerts(library, s.now, limits);
        try {
            // The look is noted only after lastLook was read, so this call still shows what was
            // missed since the previous one.
            library.noteLook(kLook, s.now);
        } catch (const AppError&) {
            // A library this user cannot write is shown all the same; the look is not kept.
        }
    } catch (const AppError& error) {
        failLibrary(error);
    }
    // cleanPath removes doubled or trailing separators before the path is shown and used for the
    // space lookup.
    s.folder = QDir::cleanPath(context.settings.musicDir);
    s.freeBytes = freeSpaceAt(s.folder);
    // timerNextRun is optional; without it, the next run stays empty and is shown as not known.
    if (context.timerNextRun) s.nextRun = context.timerNextRun();
    if (json) printStatusJson(context.out, s, context.settings.minFreeBytes);
    else printStatusText(context.out, s, context.settings.minFreeBytes);
    return ExitCode::Done;
}

}  // namespace soramado::cli
