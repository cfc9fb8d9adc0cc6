/*
 * Sends one desktop notification listing missed episodes to the freedesktop notification service
 * on a given D-Bus address. announceMissed opens a private, named connection; announceOn asks the
 * server for its capabilities and then sends Notify, and each call blocks for at most the given
 * timeout. The named connection is then released.
 */
#include "cli/MissedNotice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace soramado::cli {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// A fixed connection name lets disconnectFromBus release exactly the connection opened here.
const QString kConnection = QStringLiteral("soramado-cli-missed");

void announceOn(QDBusConnection& bus, const QStringList& episodes, int timeoutMs) {
    const QDBusMessage capabilities =
        bus.call(QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("GetCapabilities")),
                 QDBus::Block, timeoutMs);
    // An error reply, or no reply within the timeout, stops the notice here.
    if (capabilities.type() != QDBusMessage::ReplyMessage) return;  // no notification service
    // A server that takes markup in the body would read "&" or "<" of a title as markup.
    const bool markup = capabilities.arguments().value(0).toStringList().contains(QStringLiteral("body-markup"));
    const QString body = episodes.join(u'\n');
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("soramado"));
    hints.insert(QStringLiteral("category"), QStringLiteral("transfer.error"));
    QDBusMessage notify = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    // Notify takes these arguments in this order: application name, id to replace (0 for a new
    // notice), icon, summary, body, actions, hints, and an expiry of -1, which leaves the timeout
    // to the server.
    notify << QStringLiteral("soramado") << 0u << QStringLiteral("soramado")
           << (episodes.size() == 1 ? QStringLiteral("An episode was missed")
                                    : QStringLiteral("%1 episodes were missed").arg(episodes.size()))
           << (markup ? body.toHtmlEscaped() : body) << QStringList() << hints << -1;
    bus.call(notify, QDBus::Block, timeoutMs);
}

}  // namespace

void announceMissed(const QString& busAddress, const QStringList& episodes, std::chrono::milliseconds limit) {
    if (episodes.isEmpty() || busAddress.isEmpty()) return;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(busAddress, kConnection);
        if (bus.isConnected()) announceOn(bus, episodes, static_cast<int>(limit.count()));
    }
    QDBusConnection::disconnectFromBus(kConnection);
}

}  // namespace soramado::cli
