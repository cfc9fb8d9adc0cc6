/*
 * Implements the subscription and library commands: subscribe, unsubscribe, subscriptions,
 * history, retry and skip. Each command opens the subscriptions file or the library at the paths
 * in the context's settings and does its work inside a try block. Any AppError is handed to
 * failLibrary, which turns it into a CliFailure carrying an exit code. History renders each
 * EpisodeEntry either as a JSON object (entryJson) or as a row of columns (entryLine). Retry and
 * skip share changeEach, which opens the library once and applies a per-id lambda, writing results
 * to context.out and unknown ids to context.err.
 */
#include "cli/LibraryCommands.h"

#include "catalogue/EpisodeDuration.h"
#include "cli/CatalogueQueries.h"
#include "cli/CliOutput.h"
#include "common/AppError.h"
#include "common/TerminalText.h"
#include "library/Library.h"
#include "library/LibraryError.h"
#include "library/Subscriptions.h"

#include <QJsonObject>
#include <QRegularExpression>

#include <functional>
#include <optional>

namespace soramado::cli {

namespace {

// An unset time becomes JSON null rather than an empty string, so a reader can test for its
// absence.
QJsonValue timeOrNull(const std::optional<QDateTime>& time) {
    return time ? QJsonValue(time->toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null);
}

QString shownTime(const std::optional<QDateTime>& time) {
    // Shown in local time to the minute; "-" fills the column when the time is unset, so every row
    // keeps the same number of columns.
    return time ? time->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QStringLiteral("-");
}

// YYYY-MM-DD, as episodes --json gives it; null when the id does not tell.
QJsonValue airDayOrNull(const QString& id) {
    // An empty answer from airDayOf means the id carries no day.
    const QString day = airDayOf(id);
    return day.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(day);
}

// Every optional field becomes null when absent, so each object has the same keys; bytes go
// through double, which holds whole numbers exactly up to 2^53.
QJsonObject entryJson(const EpisodeEntry& e) {
    return QJsonObject{
        {"episode_id", e.info.id},
        {"series_title", e.info.seriesTitle},
        {"site_id", e.info.siteId},
        {"corner_site_id", e.info.cornerSiteId},
        {"title", e.info.episodeTitle},
        {"air_date", e.info.airDate},
        {"air_day", airDayOrNull(e.info.id)},
        {"stream_url", e.info.streamUrl},
        {"state", stateName(e.state)},
        {"attempts", e.attempts},
        {"last_error", e.lastError.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(e.lastError)},
        {"file", e.file.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(e.file)},
        {"bytes", e.bytes ? QJsonValue(static_cast<double>(*e.bytes)) : QJsonValue(QJsonValue::Null)},
        {"seconds", e.seconds ? QJsonValue(*e.seconds) : QJsonValue(QJsonValue::Null)},
        {"stream_seconds", e.streamSeconds ? QJsonValue(*e.streamSeconds) : QJsonValue(QJsonValue::Null)},
        {"slot_seconds", e.slotSeconds ? QJsonValue(*e.slotSeconds) : QJsonValue(QJsonValue::Null)},
        {"first_seen", timeOrNull(e.firstSeen)},
        {"last_attempt", timeOrNull(e.lastAttempt)},
        {"recorded_at", timeOrNull(e.recordedAt)},
        {"removed_at", timeOrNull(e.removedAt)},
    };
}

// Every failed try, oldest first: {at, reason, counted}.
QJsonArray triesJson(const std::vector<FailedTry>& tries) {
    QJsonArray array;
    for (const FailedTry& t : tries)
        array.append(QJsonObject{{"at", t.at.toString(Qt::ISODate)}, {"reason", t.reason}, {"counted", t.counted}});
    return array;
}

// ", stream 80 % of the broadcast slot" when the on-demand stream was cut shorter (or ran
// longer) than the broadcast by more than the 2 % a complete recording may differ by.
QString streamShare(const EpisodeEntry& e) {
    // Without both lengths, or with a zero or negative slot, nothing is said; this also keeps the
    // division below from dividing by zero.
    if (!e.streamSeconds || !e.slotSeconds || *e.slotSeconds <= 0) return {};
    const double share = *e.streamSeconds / *e.slotSeconds;
    // The bounds are strict: a 2940 s stream in a 3000 s slot gives exactly 0.98, which is shown
    // as ", stream 98 % of the broadcast slot".
    if (share > 0.98 && share < 1.02) return {};
    return QStringLiteral(", stream %1 % of the broadcast slot").arg(qRound(share * 100));
}

// The same columns for every state: state, when, series, title, tries, file, size, length,
// last error; "-" where a state has nothing to say.
QStringList entryLine(const EpisodeEntry& e) {
    const QString none = QStringLiteral("-");
    const bool recorded = e.state == EpisodeState::Recorded;
    // The "when" column holds the recording time for a recorded episode, else the last attempt,
    // else the moment it was first seen.
    const std::optional<QDateTime> when = recorded        ? e.recordedAt
                                          : e.lastAttempt ? e.lastAttempt
                                                          : std::optional<QDateTime>(e.firstSeen);
    return {stateName(e.state),
            shownTime(when),
            e.info.seriesTitle,
            e.info.episodeTitle,
            QStringLiteral("%1 %2").arg(e.attempts).arg(e.attempts == 1 ? "try" : "tries"),
            e.file.isEmpty() ? none : e.file,
            e.bytes ? QStringLiteral("%1 MB").arg(static_cast<double>(*e.bytes) / 1e6, 0, 'f', 1) : none,
            e.seconds ? formatDuration(static_cast<int>(*e.seconds)) + streamShare(e) : none,
            e.lastError.isEmpty() ? none : e.lastError};
}

// "the newest 3 episodes", "the episodes of the last 30 days", both joined by "and", or
// "every recording".
QString keepingText(const Library::Keeping& keeping) {
    QStringList parts;
    if (keeping.newest)
        parts << (*keeping.newest == 1 ? QStringLiteral("the newest episode")
                                       : QStringLiteral("the newest %1 episodes").arg(*keeping.newest));
    if (keeping.days) parts << QStringLiteral("the episodes of the last %1 days").arg(*keeping.days);
    // With --keep 3 and --keep-days 30 this gives "the newest 3 episodes and the episodes of the
    // last 30 days"; with neither, "every recording".
    return parts.isEmpty() ? QStringLiteral("every recording") : parts.join(QStringLiteral(" and "));
}

// A new Subscriptions object is built on the settings path for each command, so nothing is carried
// over between calls.
Subscriptions subscriptionsOf(const CliContext& context) { return Subscriptions(context.settings.subscriptionsPath); }

}  // namespace

void failLibrary(const std::exception& error) {
    // AppError carries its own kind and message, so it is handled before the generic what() text.
    if (const auto* appError = dynamic_cast<const AppError*>(&error)) {
        // A keyword file that is not UTF-8, or not a file at all, is bad input, not a broken
        // library.
        const ErrorKind kind = appError->kind();
        const bool badInput = kind == ErrorKind::EncodingError || kind == ErrorKind::FOpenError;
        throw CliFailure(badInput ? ExitCode::BadUsage : ExitCode::RecordingFailure, appError->message());
    }
    // Any other exception ends the command with its what() text, read as UTF-8.
    throw CliFailure(ExitCode::RecordingFailure, QString::fromUtf8(error.what()));
}

ExitCode runSubscribe(CliContext& context, const QString& keyword, const KeepingOptions& keeping) {
    // The keyword is checked before any file is opened.
    checkKeyword(keyword);
    try {
        auto subscriptions = subscriptionsOf(context);
        // Control characters in the keyword are made visible before it is printed, so the echo
        // cannot drive the terminal.
        const std::string shown = withVisibleControls(keyword).toStdString();
        // add answers false for a keyword that is already present; in both cases the keeping
        // options below are still applied.
        if (!subscriptions.add(keyword)) context.out << "already subscribed: " << shown << '\n';
        else context.out << "subscribed: " << shown << '\n';
        if (keeping.newest || keeping.days) {
            auto library = Library::open(context.settings.libraryPath);
            // Starts from what the keyword keeps now, so an option that was not given stays as it
            // was.
            Library::Keeping kept = library.keepings()[keyword];
            // Zero or less means "all" and clears the limit: --keep 0 with no limit on days prints
            // "keeps: every recording". The dereference is reached only for an option that was
            // given.
            const auto given = [](std::optional<int> value) { return *value > 0 ? value : std::nullopt; };
            if (keeping.newest) kept.newest = given(keeping.newest);
            if (keeping.days) kept.days = given(keeping.days);
            library.setKeeping(keyword, kept);
            context.out << "keeps: " << keepingText(kept).toStdString() << '\n';
        }
    } catch (const AppError& error) {
        failLibrary(error);
    }
    return ExitCode::Done;
}

ExitCode runUnsubscribe(CliContext& context, const QString& keyword) {
    try {
        // remove answers false when the keyword was not followed; that case exits with
        // NothingFound and leaves stdout untouched.
        if (!subscriptionsOf(context).remove(keyword)) {
            context.err << "soramado-cli: not subscribed: " << withVisibleControls(keyword).toStdString() << '\n';
            return ExitCode::NothingFound;
        }
    } catch (const AppError& error) {
        failLibrary(error);
    }
    context.out << "unsubscribed: " << withVisibleControls(keyword).toStdString() << '\n';
    return ExitCode::Done;
}

ExitCode runSubscriptions(CliContext& context, bool json) {
    QStringList keywords;
    try {
        keywords = subscriptionsOf(context).list();
    } catch (const AppError& error) {
        failLibrary(error);
    }
    if (json) {
        // JSON gives an array of strings; otherwise one keyword is printed per line.
        printJson(context.out, QJsonArray::fromStringList(keywords));
    } else {
        for (const QString& keyword : keywords) printLine(context.out, {keyword});
    }
    return ExitCode::Done;
}

ExitCode runHistory(CliContext& context, bool json, HistoryFilter filter) {
    std::vector<EpisodeEntry> entries;
    std::vector<std::vector<FailedTry>> tries;
    try {
        LibraryOptions readOnly;
        readOnly.readOnlyWhenUnwritable = true;
        // History only reads, so it can still list a library it is not allowed to write.
        auto library = Library::open(context.settings.libraryPath, readOnly);
        const Library::Filter wanted = filter == HistoryFilter::Failed   ? Library::Filter::Failed
                                       : filter == HistoryFilter::Missed ? Library::Filter::Missed
                                                                         : Library::Filter::All;
        entries = library.entries(wanted);
        // Failed tries are fetched only for Missed. tries then runs parallel to entries, and
        // tries[i] belongs to entries[i].
        if (filter == HistoryFilter::Missed)
            for (const EpisodeEntry& e : entries) tries.push_back(library.failedTries(e.info.id));
    } catch (const AppError& error) {
        failLibrary(error);
    }
    if (json) {
        QJsonArray array;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            QJsonObject object = entryJson(entries[i]);
            // tries is non-empty only for Missed with at least one entry, so only that listing
            // carries the "tries" key.
            if (!tries.empty()) object.insert("tries", triesJson(tries[i]));
            array.append(object);
        }
        printJson(context.out, array);
        return ExitCode::Done;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        QStringList fields = entryLine(entries[i]);
        // A missed episode says every reason it failed, not only the last.
        if (!tries.empty()) {
            if (!entries[i].lastError.isEmpty()) fields.removeLast();
            QStringList reasons;
            for (const FailedTry& t : tries[i]) reasons << t.reason;
            // An episode with no failed try on record says "never tried" in place of reasons.
            fields << (reasons.isEmpty() ? QStringLiteral("never tried") : reasons.join(QStringLiteral("; ")));
        }
        printLine(context.out, fields);
    }
    return ExitCode::Done;
}

namespace {

// An argument as a POSIX shell reads it back: in single quotes unless it needs none.
QString shellWord(const QString& text) {
    // The pattern is static, so it is compiled once. It needs at least one character, so an empty
    // argument falls through and becomes ''.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:=+-]+$"));
    if (plain.match(text).hasMatch()) return text;
    // Each inner single quote becomes '\'' (close the quote, an escaped quote, reopen the quote):
    // it's becomes 'it'\''s'.
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

// Applies `change` to each id under the watch lock's library; ids it does not know (a null
// answer) are named, and what was done with the others is told in the line it returns.
ExitCode changeEach(CliContext& context, const QStringList& episodeIds,
                    const std::function<std::optional<QString>(Library&, const QString&)>& change) {
    // One library object serves every id. An unknown id is reported and the loop moves on, so one
    // bad id does not stop the others.
    bool unknown = false;
    try {
        auto library = Library::open(context.settings.libraryPath);
        for (const QString& id : episodeIds) {
            const std::optional<QString> done = change(library, id);
            if (!done) {
                unknown = true;
                context.err << "soramado-cli: no episode with the id " << id.toStdString() << " in the library\n";
                continue;
            }
            context.out << done->toStdString() << '\n';
        }
    } catch (const AppError& error) {
        failLibrary(error);
    }
    // A single unknown id makes the whole command NothingFound, even when every other id was
    // changed.
    return unknown ? ExitCode::NothingFound : ExitCode::Done;
}

}  // namespace

ExitCode runRetry(CliContext& context, const QStringList& episodeIds) {
    // A recorded episode is answered with a message rather than nullopt, so it does not count as
    // unknown.
    return changeEach(context, episodeIds, [](Library& library, const QString& id) -> std::optional<QString> {
        const std::optional<EpisodeEntry> entry = library.entry(id);
        if (!entry) return std::nullopt;
        // A run never records a recorded episode again: say so, and how to do it.
        if (entry->state == EpisodeState::Recorded)
            return QStringLiteral("recorded already: %1 (%2); to record it again: soramado-cli record --again %3")
                .arg(id, entry->file, shellWord(id));
        // A retryNow that does not take effect is reported the same way as an unknown id.
        if (!library.retryNow(id)) return std::nullopt;
        return QStringLiteral("due at the next run: ") + id;
    });
}

ExitCode runSkip(CliContext& context, const QStringList& episodeIds) {
    return changeEach(context, episodeIds, [](Library& library, const QString& id) -> std::optional<QString> {
        // The id is looked up first because markSkipped gives no answer that could tell an unknown
        // id apart.
        if (!library.entry(id)) return std::nullopt;
        library.markSkipped(id, QStringLiteral("skipped on request"));
        return QStringLiteral("skipped: ") + id;
    });
}

}  // namespace soramado::cli
