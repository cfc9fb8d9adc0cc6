#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QList>
#include <QStringList>

namespace soramado::test {

// Answers as a notification server does, with the capabilities it is given, and keeps every
// Notify call it gets.
class FakeNotificationService : public QDBusVirtualObject {
public:
    FakeNotificationService(const QString& address, QStringList capabilities);
    ~FakeNotificationService() override;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    QString introspect(const QString&) const override { return {}; }

    bool registered = false;
    QList<QDBusMessage> notifyCalls;

private:
    QStringList capabilities_;
    QDBusConnection bus_;
};

}  // namespace soramado::test
