/*
 * Stands in for a desktop notification server on the given bus. It takes the well-known name and
 * object path, answers GetCapabilities with the list it was built with, and records each Notify
 * message before replying with an id. Any other interface or member is left unhandled, so the bus
 * library answers those with an error.
 */
#include "FakeNotificationService.h"

namespace soramado::test {

FakeNotificationService::FakeNotificationService(const QString& address, QStringList capabilities)
    : capabilities_(std::move(capabilities)),
      bus_(QDBusConnection::connectToBus(address, QStringLiteral("fake-notification-service"))) {
    registered = bus_.isConnected() && bus_.registerService(QStringLiteral("org.freedesktop.Notifications")) &&
                 bus_.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), this);
}

FakeNotificationService::~FakeNotificationService() {
    bus_.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    QDBusConnection::disconnectFromBus(bus_.name());
}

bool FakeNotificationService::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    if (message.interface() != QStringLiteral("org.freedesktop.Notifications")) return false;
    if (message.member() == QStringLiteral("GetCapabilities")) {
        connection.send(message.createReply(QVariant(capabilities_)));
        return true;
    }
    if (message.member() == QStringLiteral("Notify")) {
        notifyCalls.append(message);
        // The id is the number of Notify calls so far, so the first notification gets 1 and each
        // later one gets the next number.
        connection.send(message.createReply(QVariant(uint(notifyCalls.size()))));
        return true;
    }
    return false;
}

}  // namespace soramado::test
