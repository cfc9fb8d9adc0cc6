#pragma once

#include <QString>

namespace soramado {

// How a recording ended, as the desktop is told of it.
struct RecordingEnd {
    bool recorded = false;
    // The file written; when nothing was written, the file or programme that was meant.
    QString file;
    // Why it failed; empty when it was recorded.
    QString reason;
};

// The words of the announcement, as plain text.
struct NotificationText {
    QString summary;
    QString body;
};

NotificationText notificationText(const RecordingEnd& end);

// Tells the user's desktop that a recording has ended. It never waits and never fails: an
// announcement that cannot be made is dropped, as the window's own report stays the main one.
class RecordingNotifier {
public:
    virtual ~RecordingNotifier() = default;
    virtual void recordingEnded(const RecordingEnd& end) = 0;
};

}  // namespace soramado
