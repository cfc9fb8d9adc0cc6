/*
 * Builds the alerts in force from the library's record of runs, keyword silences and waiting
 * episodes. It then picks the ones to tell by comparing their (kind name, subject) keys with the
 * keys stored as already sent.
 */
#include "recorder/RunAlerts.h"

#include "library/Library.h"

#include <set>

namespace soramado {

namespace {

bool longerThan(const QDateTime& since, const QDateTime& now, std::chrono::seconds limit) {
    // An invalid time never alerts, and the limit is strict: exactly 24 hours against a 24-hour
    // limit does not alert.
    return since.isValid() && since.secsTo(now) > limit.count();
}

// The key uses the stored kind name, so it matches the keys the library kept from earlier runs.
AlertKey keyOf(const Alert& alert) { return {alertKindName(alert.kind), alert.subject}; }

}  // namespace

QString alertKindName(AlertKind kind) {
    switch (kind) {
    case AlertKind::NoGoodRun: return QStringLiteral("no-good-run");
    case AlertKind::KeywordSilent: return QStringLiteral("keyword-silent");
    case AlertKind::EpisodeLongDue: return QStringLiteral("episode-due");
    case AlertKind::DiskLow: return QStringLiteral("disk-low");
    }
    return {};
}

std::vector<Alert> currentAlerts(Library& library, const QDateTime& now, const AlertLimits& limits) {
    std::vector<Alert> alerts;
    const std::optional<RunRecord> good = library.lastGoodRun();
    // With no good run ever, the first run's start is used instead, so a library that never had a
    // good run alerts once that run is older than staleAfter.
    const std::optional<QDateTime> stale = good ? std::optional(good->started) : library.firstRunStarted();
    if (stale && longerThan(*stale, now, limits.staleAfter))
        alerts.push_back({AlertKind::NoGoodRun, {}, *stale, {}, 0, 0});

    for (const KeywordSilence& keyword : library.keywordSilences())
        if (longerThan(keyword.since, now, limits.keywordSilence))
            alerts.push_back({AlertKind::KeywordSilent, keyword.keyword, keyword.since, {}, 0, 0});

    for (const EpisodeEntry& entry : library.entries(Library::Filter::All)) {
        if (entry.awaitsRecording() && longerThan(entry.firstSeen, now, limits.dueTooLong))
            alerts.push_back({AlertKind::EpisodeLongDue, entry.info.id, entry.firstSeen,
                              entry.info.seriesTitle + QStringLiteral(" / ") + entry.info.episodeTitle, 0, 0});
    }

    // A disk alert is raised only when the last run recorded both the free space and the floor.
    if (const std::optional<RunRecord> last = library.lastRun(); last && last->diskFree && last->diskFloor)
        alerts.push_back({AlertKind::DiskLow, {}, last->started, {}, *last->diskFree, *last->diskFloor});
    return alerts;
}

std::vector<Alert> alertsToTell(Library& library, const std::vector<Alert>& current, const QDateTime& now) {
    std::set<AlertKey> told;
    for (AlertKey& key : library.alertsSent()) told.insert(std::move(key));
    std::vector<Alert> fresh;
    std::vector<AlertKey> keys;
    for (const Alert& alert : current) {
        keys.push_back(keyOf(alert));
        if (!told.count(keys.back())) fresh.push_back(alert);
    }
    // Every current key is stored, not only the fresh ones, so the stored set tracks what is in
    // force now.
    library.keepAlertsSent(keys, now);
    return fresh;
}

}  // namespace soramado
