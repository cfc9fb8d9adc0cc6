/*
 * Builds the plain-text summary and body of each desktop announcement from how a recording ended,
 * from a list of missed episodes or from a list of alerts.
 */
#include "desktop/RecordingNotifier.h"

namespace soramado {

NotificationText notificationText(const RecordingEnd& end) {
    if (end.recorded) return {QStringLiteral("Recording finished"), end.file};
    // A failed a.ts with reason "disk full" gives the body "a.ts: disk full"; with no reason the
    // body is the file alone.
    return {QStringLiteral("Recording failed"),
            end.reason.isEmpty() ? end.file : end.file + QStringLiteral(": ") + end.reason};
}

NotificationText missedText(const QStringList& episodes) {
    // Only a count of exactly one takes the singular, so an empty list reads "0 episodes were
    // missed" and three read "3 episodes were missed".
    return {episodes.size() == 1 ? QStringLiteral("An episode was missed")
                                 : QStringLiteral("%1 episodes were missed").arg(episodes.size()),
            episodes.join(u'\n')};
}

NotificationText alertsText(const QStringList& alerts) {
    return {QStringLiteral("soramado needs a look"), alerts.join(u'\n')};
}

}  // namespace soramado
