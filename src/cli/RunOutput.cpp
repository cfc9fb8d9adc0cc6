/*
 * Shows a run's events on the command line for the RunObserver interface. Progress and each
 * recording's end go to the ProgressBoard on standard output. Every notice goes through say to
 * standard error with the "soramado-cli: " prefix. With quiet, the board is silent and the
 * informational lines on standard output (already recorded, deleted by keeping, recorded before
 * under another id) are dropped; messages on standard error are kept. Missed episodes and raised
 * alerts are also sent to the desktop through DbusNotifier, waiting for delivery.
 */
#include "cli/RunOutput.h"

#include "cli/AlertText.h"
#include "cli/CatalogueQueries.h"
#include "cli/CliOutput.h"
#include "cli/FailureText.h"
#include "common/TerminalText.h"
#include "desktop/DbusNotifier.h"

#include <utility>

namespace soramado::cli {

namespace {

// quiet wins over the terminal check; only when it is off does the stream decide between the live
// board and plain lines.
ProgressBoard::Mode boardMode(const CliContext& context, bool quiet) {
    if (quiet) return ProgressBoard::Mode::Quiet;
    return context.outIsTerminal ? ProgressBoard::Mode::Terminal : ProgressBoard::Mode::Plain;
}

// "series / title", as a failure names an episode; the title alone when it has no series.
QString shownName(const EpisodeInfo& info) {
    return info.seriesTitle.isEmpty() ? info.episodeTitle
                                      : info.seriesTitle + QStringLiteral(" / ") + info.episodeTitle;
}

// Unlike shownName, it always puts in " / ", so an episode with an empty series title reads " /
// title".
QString missedName(const EpisodeInfo& info) { return info.seriesTitle + QStringLiteral(" / ") + info.episodeTitle; }

// "series / title (tried 3 times: reason; reason)"
QString missedLine(const MissedEpisode& missed) {
    // With reasons "timeout" and "404" the line ends "(tried 2 times: timeout; 404)". With no
    // tries it ends "(never tried)".
    QStringList reasons;
    for (const FailedTry& failed : missed.tries) reasons << failed.reason;
    const QString line = missedName(missed.info);
    if (reasons.isEmpty()) return line + QStringLiteral(" (never tried)");
    return line + QStringLiteral(" (tried %1 times: %2)").arg(reasons.size()).arg(reasons.join(QStringLiteral("; ")));
}

// "1.5 GiB", "300.0 MiB": enough to compare free space with a floor.
QString shownSize(qint64 bytes) {
    // 1610612736 bytes are 1536 MiB and show as "1.5 GiB"; 314572800 bytes show as "300.0 MiB".
    // The switch happens at exactly 1024 MiB.
    const double mib = static_cast<double>(bytes) / (1024.0 * 1024.0);
    if (mib >= 1024.0) return QStringLiteral("%1 GiB").arg(mib / 1024.0, 0, 'f', 1);
    return QStringLiteral("%1 MiB").arg(mib, 0, 'f', 1);
}

}  // namespace

// The board writes to context.out in the mode chosen above. It is handed steady_clock::now as its
// clock and the terminal's column count.
RunOutput::RunOutput(CliContext& context, bool quiet, QString heldBackAdvice)
    : context_(context), quiet_(quiet), heldBackAdvice_(std::move(heldBackAdvice)),
      board_(
          context.out, boardMode(context, quiet), std::chrono::seconds{10},
          [] { return std::chrono::steady_clock::now(); }, context.terminalColumns) {}

void RunOutput::say(const QString& message) { context_.err << "soramado-cli: " << message.toStdString() << '\n'; }

void RunOutput::subscriptionPassedOver(const QString& path, const BadSubscription& line) {
    say(QStringLiteral("%1, line %2: %3; this subscription is passed over")
            .arg(path)
            .arg(line.line)
            .arg(keywordFailureText(line.keyword, line.error)));
}

void RunOutput::waitingForLock(const QString& busyMessage) {
    say(busyMessage + QStringLiteral(" Waiting for it to end."));
}

void RunOutput::leftoversRemoved(const QStringList& paths) {
    say(QStringLiteral("removed what an ended run left: ") + paths.join(QStringLiteral(", ")));
}

void RunOutput::seriesUnreadable(const SeriesFailure& failure) {
    // Only the message of the worded CliFailure is used; its exit code is dropped, so an
    // unreadable series does not end the run.
    const CliFailure worded = catalogueFailure(failure.error, QString(), context_.settings);
    say(withVisibleControls(QStringLiteral("%1: %2").arg(failure.series.title, worded.message())));
}

// Each missed episode gets its own line, but the desktop gets one notification with all the names.
void RunOutput::episodesMissed(const std::vector<MissedEpisode>& missed) {
    QStringList names;
    for (const MissedEpisode& episode : missed) {
        say(QStringLiteral("missed, it left the catalogue unrecorded: ") + flat(missedLine(episode)));
        names << missedName(episode.info);
    }
    // The process may end right after: the desktop is told before the run goes on.
    DbusNotifier(context_.settings.sessionBus, nullptr, DbusNotifier::Delivery::Waited).episodesMissed(names);
}

void RunOutput::episodeNotFound(const QString& id) {
    say(QStringLiteral("no episode with the id ") + withVisibleControls(id));
}

// The episode is not used; only the file is shown.
void RunOutput::alreadyRecorded(const CatalogueEpisode&, const QString& file) {
    if (!quiet_) context_.out << "already recorded: " << flat(file).toStdString() << '\n';
}

void RunOutput::recordingUnread(const UnreadRecording& file) {
    say(QStringLiteral("could not read the tags of ") + flat(file.file) + QStringLiteral(" (") + flat(file.reason) +
        QStringLiteral("); they are read again next run"));
}

void RunOutput::recordingUnusable(const UnreadRecording& file) {
    say(QStringLiteral("passed over ") + flat(file.file) + QStringLiteral(": it is no recording that can be read (") +
        flat(file.reason) + QStringLiteral(")"));
}

// heldBackAdvice_ follows "may be its recording" with no separator added, so the advice brings its
// own leading space or punctuation; when empty, the sentence ends there.
void RunOutput::episodeHeldBack(const CatalogueEpisode& episode, const UnreadRecording& file) {
    say(QStringLiteral("not recorded in this run: ") + flat(missedName(episode.info)) + QStringLiteral(", as ") +
        flat(file.file) + QStringLiteral(" may be its recording") + heldBackAdvice_);
}

void RunOutput::recordingStarted(int slot, const CatalogueEpisode& episode) {
    board_.start(slot, episode.info.episodeTitle, episode.durationSeconds);
}

void RunOutput::recordingProgress(int slot, const RecordingProgress& progress) {
    board_.update(slot, progress.recordedSeconds, progress.speed);
}

// Only the board line is written; noting the recording in the library is left to the caller.
void RunOutput::recorded(int slot, const CatalogueEpisode&, const RecordingOutcome& outcome) {
    board_.finish(slot, QStringLiteral("recorded: ") + outcome.filePath);
}

// The cause is not used; every cause gets the same board line and message.
void RunOutput::recordingFailed(int slot, const CatalogueEpisode& episode, FailureCause, const QString& reason) {
    const QString name = shownName(episode.info);
    board_.finish(slot, QStringLiteral("failed: ") + name);
    say(flat(recordingFailedMessage(name, reason)));
}

void RunOutput::recordingStopped(int slot, const CatalogueEpisode& episode) {
    board_.finish(slot, QStringLiteral("stopped: ") + shownName(episode.info));
}

// final picks the ending: a last-chance failure says the episode_id tag will prevent a new
// recording, otherwise a retry at the end of the run is announced.
void RunOutput::recordingUnnoted(const CatalogueEpisode&, const QString& file, const QString& error, bool final) {
    say(QStringLiteral("the recording was kept as ") + file + QStringLiteral(", but the library could not note it (") +
        error +
        (final ? QStringLiteral("); the next run finds it by its episode_id tag and does not record it again")
               : QStringLiteral("); trying again at the end of the run")));
}

void RunOutput::everyTryFailedAlike() {
    say(QStringLiteral(
        "every recording of this run failed the same way; no try is counted, as the fault is most likely the stream "
        "server's"));
}

// Every alert is worded against the same `now`, so the standard error lines and the desktop text
// agree.
void RunOutput::alertsRaised(const std::vector<Alert>& alerts) {
    const QDateTime now = context_.now();
    QStringList lines;
    for (const Alert& alert : alerts) {
        lines << alertText(alert, now);
        say(QStringLiteral("alert: ") + flat(lines.back()));
    }
    DbusNotifier(context_.settings.sessionBus, nullptr, DbusNotifier::Delivery::Waited).alertsRaised(lines);
}

void RunOutput::libraryRestored(const LibraryRestore& restore) {
    // An empty backup path means no backup was used and a new library was begun.
    const QString put = restore.backup.isEmpty()
                            ? QStringLiteral("no backup could be used, so a new library was begun")
                            : QStringLiteral("its backup %1 was put in its place").arg(restore.backup);
    say(QStringLiteral("the library %1 was damaged (%2); it was set aside as %3 and %4; the recordings' "
                       "episode_id tags fill in what it lacks")
            .arg(restore.library, flat(restore.problem), restore.setAside, put));
}

// Removals by keeping are routine and go to standard output, dropped when quiet. Any other removal
// is reported on standard error with the retry command that undoes it.
void RunOutput::recordingsRemoved(const std::vector<RemovedRecording>& removed) {
    for (const RemovedRecording& recording : removed) {
        if (recording.why == RemovedRecording::Why::Keeping) {
            if (!quiet_) context_.out << "deleted by keeping: " << flat(recording.entry.file).toStdString() << '\n';
            continue;
        }
        say(QStringLiteral("%1 was deleted; %2 is not recorded again (soramado-cli retry %3 records it again)")
                .arg(flat(recording.entry.file), flat(missedName(recording.entry.info)),
                     withVisibleControls(recording.entry.info.id)));
    }
}

void RunOutput::recordingNotDeleted(const UndeletedRecording& recording) {
    say(QStringLiteral("keeping could not delete %1 (%2); it stays").arg(flat(recording.file), recording.error));
}

// Nothing is printed when quiet; otherwise one line per republished episode.
void RunOutput::episodesRepublished(const std::vector<RepublishedEpisode>& republished) {
    if (quiet_) return;
    for (const RepublishedEpisode& episode : republished)
        context_.out << "recorded before under another id: " << flat(missedName(episode.episode.info)).toStdString()
                     << '\n';
}

// Shows the folder's free space, the largest expected recording and the floor with shownSize, e.g.
// "1.5 GiB free".
void RunOutput::diskLow(const DiskLow& low) {
    say(QStringLiteral("disk low: %1 has %2 free; a recording of up to %3 would leave less than min-free, %4; "
                       "what is due stays due for the next run")
            .arg(low.folder, shownSize(low.freeBytes), shownSize(low.neededBytes), shownSize(low.floorBytes)));
}

void RunOutput::libraryBackupFailed(const QString& error) {
    say(QStringLiteral("the library's backup could not be written: ") + error);
}

}  // namespace soramado::cli
