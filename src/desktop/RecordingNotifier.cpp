#include "desktop/RecordingNotifier.h"

namespace soramado {

NotificationText notificationText(const RecordingEnd& end) {
    if (end.recorded) return {QStringLiteral("Recording finished"), end.file};
    return {QStringLiteral("Recording failed"),
            end.reason.isEmpty() ? end.file : end.file + QStringLiteral(": ") + end.reason};
}

}  // namespace soramado
