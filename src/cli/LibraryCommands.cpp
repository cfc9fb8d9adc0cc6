#include "cli/Commands.h"

#include "cli/CatalogueQueries.h"
#include "cli/CliOutput.h"
#include "common/AppError.h"
#include "common/TerminalText.h"
#include "library/Library.h"
#include "library/LibraryError.h"
#include "library/Subscriptions.h"

#include <QJsonObject>

namespace soramado::cli {

namespace {

QJsonValue timeOrNull(const std::optional<QDateTime>& time) {
    return time ? QJsonValue(time->toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null);
}

QString shownTime(const std::optional<QDateTime>& time) {
    return time ? time->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QStringLiteral("-");
}

// YYYY-MM-DD, as episodes --json gives it; null when the id does not tell.
QJsonValue airDayOrNull(const QString& id) {
    const QString day = airDayOf(id);
    return day.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(day);
}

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
        {"first_seen", timeOrNull(e.firstSeen)},
        {"last_attempt", timeOrNull(e.lastAttempt)},
        {"recorded_at", timeOrNull(e.recordedAt)},
    };
}

// The same columns for every state: state, when, series, title, attempts, file, size, length,
// last error; "-" where a state has nothing to say.
QStringList entryLine(const EpisodeEntry& e) {
    const QString none = QStringLiteral("-");
    const bool recorded = e.state == EpisodeState::Recorded;
    const std::optional<QDateTime> when = recorded        ? e.recordedAt
                                          : e.lastAttempt ? e.lastAttempt
                                                          : std::optional<QDateTime>(e.firstSeen);
    return {stateName(e.state),
            shownTime(when),
            e.info.seriesTitle,
            e.info.episodeTitle,
            QStringLiteral("%1/%2 attempts").arg(e.attempts).arg(kMaxRecordingAttempts),
            e.file.isEmpty() ? none : e.file,
            e.bytes ? QStringLiteral("%1 MB").arg(static_cast<double>(*e.bytes) / 1e6, 0, 'f', 1) : none,
            e.seconds ? formatDuration(static_cast<int>(*e.seconds)) : none,
            e.lastError.isEmpty() ? none : e.lastError};
}

Subscriptions subscriptionsOf(const CliContext& context) { return Subscriptions(context.settings.subscriptionsPath); }

}  // namespace

void failLibrary(const std::exception& error) {
    if (const auto* appError = dynamic_cast<const AppError*>(&error)) {
        // A keyword file that is not UTF-8, or not a file at all, is bad input, not a broken
        // library.
        const ErrorKind kind = appError->kind();
        const bool badInput = kind == ErrorKind::EncodingError || kind == ErrorKind::FOpenError;
        throw CliFailure(badInput ? ExitCode::BadUsage : ExitCode::RecordingFailure, appError->message());
    }
    throw CliFailure(ExitCode::RecordingFailure, QString::fromUtf8(error.what()));
}

ExitCode runSubscribe(CliContext& context, const QString& keyword) {
    checkKeyword(keyword);
    try {
        auto subscriptions = subscriptionsOf(context);
        const std::string shown = withVisibleControls(keyword).toStdString();
        if (!subscriptions.add(keyword)) context.out << "already subscribed: " << shown << '\n';
        else context.out << "subscribed: " << shown << '\n';
    } catch (const AppError& error) {
        failLibrary(error);
    }
    return ExitCode::Done;
}

ExitCode runUnsubscribe(CliContext& context, const QString& keyword) {
    try {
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
        printJson(context.out, QJsonArray::fromStringList(keywords));
    } else {
        for (const QString& keyword : keywords) printLine(context.out, {keyword});
    }
    return ExitCode::Done;
}

ExitCode runHistory(CliContext& context, bool json, bool failedOnly) {
    std::vector<EpisodeEntry> entries;
    try {
        auto library = Library::open(context.settings.libraryPath);
        entries = library.entries(failedOnly ? Library::Filter::Failed : Library::Filter::All);
    } catch (const AppError& error) {
        failLibrary(error);
    }
    if (json) {
        QJsonArray array;
        for (const EpisodeEntry& e : entries) array.append(entryJson(e));
        printJson(context.out, array);
    } else {
        for (const EpisodeEntry& e : entries) printLine(context.out, entryLine(e));
    }
    return ExitCode::Done;
}

}  // namespace soramado::cli
