#pragma once

#include <QString>
#include <QStringList>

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

// "An episode was missed" or "3 episodes were missed", and the episodes one a line.
NotificationText missedText(const QStringList& episodes);

// "soramado needs a look" and the situations one a line.
NotificationText alertsText(const QStringList& alerts);

// Tells the user's desktop that a recording has ended, or that episodes left the catalogue
// unrecorded. It never fails: an announcement that cannot be made is dropped, as the front
// end's own report stays the main one.
class RecordingNotifier {
public:
    virtual ~RecordingNotifier() = default;
    virtual void recordingEnded(const RecordingEnd& end) = 0;
    // `episodes`: "series / title", one each; none: nothing is said.
    virtual void episodesMissed(const QStringList& episodes) = 0;
    // What the user should look at, once: episodes missed, background runs that failed.
    virtual void attention(const NotificationText& text) = 0;
    // Situations the user must hear of, worded by the front end; none: nothing is said.
    virtual void alertsRaised(const QStringList& alerts) = 0;
};

}  // namespace soramado
