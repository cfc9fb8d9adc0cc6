#include "FakeFileManager.h"

namespace soramado::test {

FakeFileManager::FakeFileManager(const QString& address)
    : bus_(QDBusConnection::connectToBus(address, QStringLiteral("fake-file-manager"))) {
    registered = bus_.isConnected() && bus_.registerService(QStringLiteral("org.freedesktop.FileManager1")) &&
                 bus_.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), this);
}

FakeFileManager::~FakeFileManager() {
    bus_.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    QDBusConnection::disconnectFromBus(bus_.name());
}

bool FakeFileManager::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    if (message.interface() != QStringLiteral("org.freedesktop.FileManager1")) return false;
    calls.append(message);
    if (answering) connection.send(message.createReply());
    return true;
}

}  // namespace soramado::test
