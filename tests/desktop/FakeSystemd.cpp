/*
 * Plays a user's systemd manager on a private bus for tests. Every message sent to the manager
 * path, or to any path below it, reaches handleMessage. handleMessage records the message as a
 * line of words and, unless answering is off, sends what answer builds. answer reads and changes
 * the shared `units` map, so later calls see what earlier ones did. The constructor registers the
 * UnitFileChange marshalling before any change list is sent.
 */
#include "FakeSystemd.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>

namespace soramado::test {

namespace {

const QString kManagerPath = QStringLiteral("/org/freedesktop/systemd1");

// One entry of the changes EnableUnitFiles and DisableUnitFiles answer with: (type, file,
// destination), a(sss) on the bus.
struct UnitFileChange {
    QString type, file, destination;
};

QDBusArgument& operator<<(QDBusArgument& argument, const UnitFileChange& change) {
    argument.beginStructure();
    argument << change.type << change.file << change.destination;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, UnitFileChange& change) {
    argument.beginStructure();
    argument >> change.type >> change.file >> change.destination;
    argument.endStructure();
    return argument;
}

// Renders a call as its member name followed by each argument. Array arguments arrive as
// QDBusArgument and are joined with commas; the others go through QVariant::toString. For example,
// enabling one timer file gives "EnableUnitFiles soramado-watch.timer false false".
QString words(const QDBusMessage& message) {
    QStringList parts{message.member()};
    for (const QVariant& argument : message.arguments()) {
        if (argument.userType() == qMetaTypeId<QDBusArgument>()) parts << qdbus_cast<QStringList>(argument).join(u',');
        else parts << argument.toString();
    }
    return parts.join(u' ');
}

}  // namespace

}  // namespace soramado::test

// This has to stand at global scope, which is why the namespace is closed around it.
Q_DECLARE_METATYPE(soramado::test::UnitFileChange)

namespace soramado::test {

FakeSystemd::FakeSystemd(const QString& address)
    : bus_(QDBusConnection::connectToBus(address, QStringLiteral("fake-systemd"))) {
    qDBusRegisterMetaType<UnitFileChange>();
    qDBusRegisterMetaType<QList<UnitFileChange>>();
    // SubPath lets the unit objects below the manager path, such as .../unit/..., reach this same
    // object.
    registered = bus_.isConnected() && bus_.registerService(QStringLiteral("org.freedesktop.systemd1")) &&
                 bus_.registerVirtualObject(kManagerPath, this, QDBusConnection::SubPath);
}

FakeSystemd::~FakeSystemd() {
    bus_.unregisterObject(kManagerPath, QDBusConnection::UnregisterTree);
    QDBusConnection::disconnectFromBus(bus_.name());
}

QString FakeSystemd::unitPath(const QString& name) {
    QString path = kManagerPath + QStringLiteral("/unit/");
    // Each UTF-8 byte is looked at on its own, so a multi-byte character becomes several escapes.
    // For "soramado-watch.timer", the '-' (0x2d) and '.' (0x2e) give
    // ".../unit/soramado_2dwatch_2etimer".
    for (const char byte : name.toUtf8()) {
        if (std::isalnum(static_cast<unsigned char>(byte)) != 0) path += QLatin1Char(byte);
        else path += QStringLiteral("_%1").arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0'));
    }
    return path;
}

void FakeSystemd::installWatchUnits() {
    Unit timer;
    timer.properties = {{"NextElapseUSecRealtime", qulonglong(0)}, {"LastTriggerUSec", qulonglong(0)}};
    Unit service;
    service.properties = {
        {"Result", QStringLiteral("success")}, {"ExecMainStatus", 0}, {"ExecMainExitTimestamp", qulonglong(0)}};
    units[QStringLiteral("soramado-watch.timer")] = timer;
    units[QStringLiteral("soramado-watch.service")] = service;
}

bool FakeSystemd::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    // Every message is recorded, even one that goes unanswered. True is returned in every case, so
    // the library never adds an error reply of its own.
    calls.append(words(message));
    if (!answering) return true;
    connection.send(answer(message));
    return true;
}

QDBusMessage FakeSystemd::answer(const QDBusMessage& message) {
    const QString method = message.member();
    const QVariantList args = message.arguments();
    // This is checked before the path, so a refused name such as GetAll also blocks property reads
    // on unit objects.
    if (refused.contains(method))
        return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                        QStringLiteral("Access denied"));
    const auto unitNamed = [this](const QString& name) { return units.find(name); };

    if (message.path() != kManagerPath) {
        // org.freedesktop.DBus.Properties.GetAll on a unit's object.
        for (auto& [name, unit] : units) {
            // Any method on a unit's path is answered as GetAll, with the interface name taken
            // from the first argument.
            if (unitPath(name) != message.path()) continue;
            const QString interface = args.value(0).toString();
            QVariantMap properties;
            // The Unit interface yields the three states a caller reads; any other interface name
            // yields the unit's own properties map.
            if (interface == QLatin1String("org.freedesktop.systemd1.Unit"))
                properties = {{"ActiveState", unit.activeState},
                              {"LoadState", QStringLiteral("loaded")},
                              {"UnitFileState", unit.fileState}};
            else properties = unit.properties;
            return message.createReply(QVariant(properties));
        }
        return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"), message.path());
    }

    // Manager methods take the unit name as their first argument, or the file list for the
    // unit-file methods. A missing argument reads as an empty name.
    const QString name = args.value(0).toString();
    if (method == QLatin1String("GetUnitFileState")) {
        const auto unit = unitNamed(name);
        if (unit == units.end())
            return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.FileNotFound"),
                                            QStringLiteral("No such file or directory"));
        return message.createReply(unit->second.fileState);
    }
    // LoadUnit answers with a path for any name, known or not. Reading properties at that path for
    // an unknown unit then gets UnknownObject.
    if (method == QLatin1String("LoadUnit"))
        return message.createReply(QVariant::fromValue(QDBusObjectPath(unitPath(name))));
    if (method == QLatin1String("EnableUnitFiles") || method == QLatin1String("DisableUnitFiles")) {
        const bool enable = method == QLatin1String("EnableUnitFiles");
        QList<UnitFileChange> changes;
        for (const QString& file : qdbus_cast<QStringList>(args.value(0))) {
            const auto unit = unitNamed(file);
            // A missing file ends the call with an error, though files listed before it have
            // already been switched.
            if (unit == units.end())
                return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.FileNotFound"),
                                                QStringLiteral("Unit file %1 does not exist.").arg(file));
            unit->second.fileState = enable ? QStringLiteral("enabled") : QStringLiteral("disabled");
            changes.append({enable ? QStringLiteral("symlink") : QStringLiteral("unlink"),
                            QStringLiteral("/home/u/.config/systemd/user/timers.target.wants/") + file,
                            enable ? QStringLiteral("/usr/lib/systemd/user/") + file : QString()});
        }
        QDBusMessage reply = message.createReply();
        // EnableUnitFiles answers (b, a(sss)) and DisableUnitFiles only a(sss), so the boolean
        // goes first and only when enabling.
        if (enable) reply << false;
        reply << QVariant::fromValue(changes);
        return reply;
    }
    if (method == QLatin1String("Reload")) return message.createReply();
    if (method == QLatin1String("StartUnit") || method == QLatin1String("StopUnit")) {
        const auto unit = unitNamed(name);
        if (unit == units.end())
            return message.createErrorReply(QStringLiteral("org.freedesktop.systemd1.NoSuchUnit"),
                                            QStringLiteral("Unit %1 not found.").arg(name));
        const bool start = method == QLatin1String("StartUnit");
        unit->second.activeState = start ? QStringLiteral("active") : QStringLiteral("inactive");
        // Only a timer carries NextElapseUSecRealtime. Starting sets its next run from nextElapse
        // and stopping clears it to 0, while a service only changes its active state.
        if (unit->second.properties.contains(QStringLiteral("NextElapseUSecRealtime")))
            unit->second.properties[QStringLiteral("NextElapseUSecRealtime")] = start ? nextElapse : qulonglong(0);
        return message.createReply(QVariant::fromValue(QDBusObjectPath(kManagerPath + QStringLiteral("/job/1"))));
    }
    return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), method);
}

}  // namespace soramado::test
