#pragma once

#include "desktop/RecordingNotifier.h"

#include <QObject>
#include <QString>

namespace soramado {

// Announces recordings through org.freedesktop.Notifications on the D-Bus bus at `busAddress`
// (empty: announcements are off). The bus is reached at the first announcement; every call
// is asynchronous, and with no bus or no notification service nothing happens.
class DbusNotifier : public QObject, public RecordingNotifier {
public:
    explicit DbusNotifier(QString busAddress, QObject* parent = nullptr);
    ~DbusNotifier() override;

    void recordingEnded(const RecordingEnd& end) override;

private:
    void notify(const RecordingEnd& end, bool bodyMarkup);

    QString address_;
    QString connectionName_;
    bool connectionTried_ = false;
};

// The session bus's address, from the values of DBUS_SESSION_BUS_ADDRESS and XDG_RUNTIME_DIR
// (empty when unset): the first, else the per-user bus socket under the second when there is
// one, else empty. Never a bus started on demand ("autolaunch"), which would leave a daemon
// behind on a machine that had none.
QString sessionBusAddress(const QString& busVariable, const QString& runtimeDir);

}  // namespace soramado
