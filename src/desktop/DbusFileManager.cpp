/*
 * Asks the desktop file manager over D-Bus to show a file in its folder, and runs a callback when
 * that cannot happen. Each object opens its own named connection on first use and closes it when
 * destroyed.
 */
#include "desktop/DbusFileManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QUrl>

namespace soramado {

// The object's address makes the connection name unique, so two instances never share a
// connection.
DbusFileManager::DbusFileManager(QString busAddress, std::chrono::milliseconds timeout, QObject* parent)
    : QObject(parent), address_(std::move(busAddress)), timeout_(timeout),
      connectionName_(QStringLiteral("soramado-file-manager-%1").arg(reinterpret_cast<quintptr>(this), 0, 16)) {}

DbusFileManager::~DbusFileManager() {
    if (connectionTried_) QDBusConnection::disconnectFromBus(connectionName_);
}

void DbusFileManager::showItem(const QString& file, std::function<void()> otherwise) {
    if (address_.isEmpty()) {
        otherwise();
        return;
    }
    connectionTried_ = true;
    // On later calls the connection already open under this name is returned rather than opened
    // again.
    QDBusConnection bus = QDBusConnection::connectToBus(address_, connectionName_);
    if (!bus.isConnected()) {
        otherwise();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // A file: URI, percent-encoded, so that any name reaches the file manager as it is.
    call << QStringList{QString::fromUtf8(QUrl::fromLocalFile(file).toEncoded())} << QString();
    // The watcher is a child of this object and the lambda's context is this, so nothing runs
    // after destruction; a timeout arrives as an error reply.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, static_cast<int>(timeout_.count())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [otherwise = std::move(otherwise)](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                if (QDBusPendingReply<>(*answered).isError()) otherwise();
            });
}

}  // namespace soramado
