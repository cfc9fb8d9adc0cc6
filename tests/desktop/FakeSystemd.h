#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QVariantMap>

#include <map>

namespace soramado::test {

// Answers as a user's systemd (org.freedesktop.systemd1) answers the calls soramado makes,
// over the units it is given, and keeps every call made to it as "Method arg1 arg2...".
// Enabling, disabling, starting and stopping change the units as systemd would.
class FakeSystemd : public QDBusVirtualObject {
public:
    struct Unit {
        QString fileState = QStringLiteral("disabled");
        QString activeState = QStringLiteral("inactive");
        // org.freedesktop.systemd1.Timer or .Service properties, as the unit's kind has them.
        QVariantMap properties;
    };

    explicit FakeSystemd(const QString& address);
    ~FakeSystemd() override;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    QString introspect(const QString&) const override { return {}; }

    // The timer and its service as the package installs them, the timer off.
    void installWatchUnits();
    // systemd's object path for a unit name: every byte but letters and digits as _xx.
    static QString unitPath(const QString& name);

    bool registered = false;
    std::map<QString, Unit> units;
    QStringList calls;
    // Methods answered with org.freedesktop.DBus.Error.AccessDenied instead.
    QStringList refused;
    // Next run once the timer is started, in microseconds since the epoch.
    qulonglong nextElapse = 0;
    // When false, nothing is answered at all, as by a systemd that hangs.
    bool answering = true;

private:
    QDBusMessage answer(const QDBusMessage& message);
    QDBusConnection bus_;
};

}  // namespace soramado::test
