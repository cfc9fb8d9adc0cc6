#pragma once

#include "desktop/RecordingNotifier.h"

#include <QObject>
#include <QString>

#include <chrono>

namespace soramado {

// Announces through org.freedesktop.Notifications on the D-Bus bus at `busAddress` (empty:
// announcements are off). The bus is reached at the first announcement; with no bus or no
// notification service nothing happens. Nothing here draws.
class DbusNotifier : public QObject, public RecordingNotifier {
public:
    enum class Delivery {
        // Every call is asynchronous and the caller never waits; the answers come through the
        // event loop of the notifier's thread (the window).
        Queued,
        // Each announcement is made before the call returns, every call to the bus waiting at
        // most `callLimit`: for a process that ends right after, or a thread with no event loop
        // (the command line).
        Waited,
    };

    explicit DbusNotifier(QString busAddress, QObject* parent = nullptr, Delivery delivery = Delivery::Queued,
                          std::chrono::milliseconds callLimit = std::chrono::seconds{2});
    ~DbusNotifier() override;

    void recordingEnded(const RecordingEnd& end) override;
    void episodesMissed(const QStringList& episodes) override;
    void attention(const NotificationText& text) override;
    void alertsRaised(const QStringList& alerts) override;

private:
    void announce(const NotificationText& text, const QString& category);
    void notify(const NotificationText& text, const QString& category, bool bodyMarkup);

    QString address_;
    QString connectionName_;
    Delivery delivery_;
    int callLimitMs_;
    bool connectionTried_ = false;
};

}  // namespace soramado
