/*
 * Shows desktop notifications for recording ends, missed episodes, alerts and other messages
 * through the Notifications service on a given bus. Each public method hands a text and a category
 * to announce, which opens this object's named connection and asks GetCapabilities. It passes the
 * answer to notify, which escapes the body when the server takes markup. Delivery decides whether
 * both calls block or run asynchronously.
 */
#include "desktop/DbusNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace soramado {

namespace {

// The object, path and interface named by the Desktop Notifications specification.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

}  // namespace

// callLimit is kept as milliseconds in an int, the form the blocking calls take.
DbusNotifier::DbusNotifier(QString busAddress, QObject* parent, Delivery delivery, std::chrono::milliseconds callLimit)
    : QObject(parent), address_(std::move(busAddress)),
      connectionName_(QStringLiteral("soramado-notifier-%1").arg(reinterpret_cast<quintptr>(this), 0, 16)),
      delivery_(delivery), callLimitMs_(static_cast<int>(callLimit.count())) {}

DbusNotifier::~DbusNotifier() {
    if (connectionTried_) QDBusConnection::disconnectFromBus(connectionName_);
}

// A recording that ended without being recorded is announced in the error category.
void DbusNotifier::recordingEnded(const RecordingEnd& end) {
    announce(notificationText(end),
             end.recorded ? QStringLiteral("transfer.complete") : QStringLiteral("transfer.error"));
}

void DbusNotifier::episodesMissed(const QStringList& episodes) {
    if (!episodes.isEmpty()) announce(missedText(episodes), QStringLiteral("transfer.error"));
}

void DbusNotifier::attention(const NotificationText& text) { announce(text, QStringLiteral("transfer.error")); }
void DbusNotifier::alertsRaised(const QStringList& alerts) {
    if (!alerts.isEmpty()) announce(alertsText(alerts), QStringLiteral("transfer.error"));
}

void DbusNotifier::announce(const NotificationText& text, const QString& category) {
    // An empty address means no bus, and nothing is shown.
    if (address_.isEmpty()) return;
    connectionTried_ = true;
    QDBusConnection bus = QDBusConnection::connectToBus(address_, connectionName_);
    if (!bus.isConnected()) return;
    // Servers that take markup in the body would read a "&" or "<" of a title or file name as
    // markup, and the others show markup as it stands: the body is escaped only for the first.
    const QDBusMessage ask =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    if (delivery_ == Delivery::Waited) {
        // Waited delivery blocks up to callLimitMs_ for the capabilities and again for the
        // notification.
        const QDBusMessage capabilities = bus.call(ask, QDBus::Block, callLimitMs_);
        if (capabilities.type() != QDBusMessage::ReplyMessage) return;  // no notification service
        notify(text, category,
               capabilities.arguments().value(0).toStringList().contains(QStringLiteral("body-markup")));
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask), this);
    // text and category are copied into the lambda, since the caller's may be gone when the answer
    // comes.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, text, category](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QStringList> capabilities = *call;
        if (capabilities.isError()) return;  // no notification service
        notify(text, category, capabilities.value().contains(QStringLiteral("body-markup")));
    });
}

void DbusNotifier::notify(const NotificationText& text, const QString& category, bool bodyMarkup) {
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("soramado"));
    hints.insert(QStringLiteral("category"), category);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // Arguments in the specification's order: application name, 0 to replace none, icon name,
    // summary, body, no actions, hints, and -1 for the server's own expiry.
    call << QStringLiteral("soramado") << 0u << QStringLiteral("soramado") << text.summary
         << (bodyMarkup ? text.body.toHtmlEscaped() : text.body) << QStringList() << hints << -1;
    // The id the server answers with is of no use: nothing is replaced or withdrawn later.
    QDBusConnection bus(connectionName_);
    // Notify goes on the named connection opened in announce; without waiting, it is sent with no
    // reply awaited.
    if (delivery_ == Delivery::Waited) bus.call(call, QDBus::Block, callLimitMs_);
    else bus.call(call, QDBus::NoBlock);
}

}  // namespace soramado
