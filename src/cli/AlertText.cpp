/*
 * Words run alerts for people: alertText picks one sentence for each alert kind and fills it with
 * a span from spanText, a local time from shown, or disk sizes from sizeText.
 */
#include "cli/AlertText.h"

namespace soramado::cli {

namespace {

QString shown(const QDateTime& time) { return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")); }

}  // namespace

QString spanText(const QDateTime& since, const QDateTime& now) {
    // A since later than now counts as 0 h, and hours are truncated: 100 minutes gives "1 h".
    const qint64 hours = std::max<qint64>(0, since.secsTo(now)) / 3600;
    if (hours < 24) return QStringLiteral("%1 h").arg(hours);
    // Whole days drop the hours: 48 h gives "2 d", 52 h gives "2 d 4 h".
    if (hours % 24 == 0) return QStringLiteral("%1 d").arg(hours / 24);
    return QStringLiteral("%1 d %2 h").arg(hours / 24).arg(hours % 24);
}

QString sizeText(qint64 bytes) {
    constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;
    // From one GiB up, one decimal of GiB, otherwise of MiB: 1.5 × 2^30 bytes gives "1.5 GiB", 500
    // × 2^20 gives "500.0 MiB".
    if (static_cast<double>(bytes) >= kGiB)
        return QStringLiteral("%1 GiB").arg(static_cast<double>(bytes) / kGiB, 0, 'f', 1);
    return QStringLiteral("%1 MiB").arg(static_cast<double>(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
}

QString alertText(const Alert& alert, const QDateTime& now) {
    switch (alert.kind) {
    case AlertKind::NoGoodRun:
        return QStringLiteral(
                   "no watch run has reached the catalogue without a failure for %1 (since %2); "
                   "soramado-cli status says what the runs met")
            .arg(spanText(alert.since, now), shown(alert.since));
    case AlertKind::KeywordSilent:
        return QStringLiteral(
                   "the followed keyword \"%1\" has matched no series for %2: the series may have been "
                   "renamed or ended; soramado-cli search finds its new title")
            .arg(alert.subject, spanText(alert.since, now));
    case AlertKind::EpisodeLongDue:
        return QStringLiteral("%1 has waited %2 to be recorded; soramado-cli history says why")
            .arg(alert.episode, spanText(alert.since, now));
    case AlertKind::DiskLow:
        return QStringLiteral("the disk is low: %1 free, below the floor of %2; recordings wait until there is room")
            .arg(sizeText(alert.diskFree), sizeText(alert.diskFloor));
    }
    // Reached only for a kind the switch does not name, which then gets an empty line.
    return {};
}

}  // namespace soramado::cli
