/*
 * Takes a logind sleep-delay lock over a private bus connection opened for this one call. It keeps
 * its own duplicate of the descriptor that logind returns and closes the connection at once, so
 * the only thing holding the lock is the descriptor owned by the returned pointer.
 */
#include "desktop/SleepInhibitor.h"

#include "common/UniqueFd.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QUuid>
#include <fcntl.h>

namespace soramado {

std::shared_ptr<void> inhibitSleep(const QString& busAddress, const QString& why, std::chrono::milliseconds callLimit) {
    if (busAddress.isEmpty()) return nullptr;
    // A fresh UUID in the connection name keeps each call's connection apart from every other
    // named connection in the process, so disconnecting it below touches nothing else.
    const QString name = QStringLiteral("soramado-inhibitor-") + QUuid::createUuid().toString(QUuid::Id128);
    UniqueFd held;
    {
        // The connection object lives only in this block, so no copy of it is left when
        // disconnectFromBus runs.
        QDBusConnection bus = QDBusConnection::connectToBus(busAddress, name);
        if (bus.isConnected()) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
            call << QStringLiteral("sleep") << QStringLiteral("soramado") << why << QStringLiteral("delay");
            // Waits at most callLimit; a timeout or an error reply is not a ReplyMessage, and then
            // nothing is held.
            const QDBusMessage reply = bus.call(call, QDBus::Block, static_cast<int>(callLimit.count()));
            if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1) {
                const auto fd = qdbus_cast<QDBusUnixFileDescriptor>(reply.arguments().constFirst());
                // The reply's copy closes with it; this one is ours until the recordings end.
                if (fd.isValid()) held.reset(::fcntl(fd.fileDescriptor(), F_DUPFD_CLOEXEC, 0));
            }
        }
    }
    // The descriptor alone keeps the lock; the connection is not needed for it.
    QDBusConnection::disconnectFromBus(name);
    if (!held) return nullptr;
    // The void pointer hides the descriptor's type; when the last copy is dropped, the UniqueFd is
    // destroyed along with it.
    return std::make_shared<UniqueFd>(std::move(held));
}

}  // namespace soramado
