/*
 * Drives the user's systemd over D-Bus as a chain of asynchronous calls. refresh and setEnabled
 * each build a list of Steps for runSteps, and nextStep walks that list one call at a time,
 * building each message only when its turn comes and handling its answer before the next call goes
 * out. The first error reply stops the chain and goes to the error callback; reaching the end
 * calls the done callback. While a chain runs, busy() is true: setEnabled is ignored, and a
 * refresh asked for then runs again once the next refresh finishes. A refresh gathers into
 * reading_ and publishes it as status_ with changed.
 */
#include "desktop/SystemdUserTimer.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QVariantMap>

#include <limits>

namespace soramado {

namespace {

const QString kService = QStringLiteral("org.freedesktop.systemd1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/systemd1");
const QString kManager = QStringLiteral("org.freedesktop.systemd1.Manager");

QDBusMessage managerCall(const QString& method, const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kManagerPath, kManager, method);
    call.setArguments(arguments);
    return call;
}

// GetAll on the standard Properties interface returns every property of `interface` on the object
// at `path` as one map.
QDBusMessage propertiesOf(const QString& path, const char* interface) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    call << QString::fromLatin1(interface);
    return call;
}

// An empty reply gives an empty map, so every lookup made on it reads as absent.
QVariantMap propertyMap(const QDBusMessage& reply) {
    return reply.arguments().isEmpty() ? QVariantMap() : qdbus_cast<QVariantMap>(reply.arguments().first());
}

// An empty reply gives an empty path, and the property calls that use it are then sent with that
// empty path.
QString objectPath(const QDBusMessage& reply) {
    return reply.arguments().isEmpty() ? QString() : reply.arguments().first().value<QDBusObjectPath>().path();
}

// systemd's times are microseconds since the epoch; 0 (and the largest value) mean none.
std::optional<QDateTime> realtime(const QVariant& microseconds) {
    const qulonglong value = microseconds.toULongLong();
    // A real time such as 1700000000123456 µs becomes 1700000000123 ms; the division drops the
    // sub-millisecond part.
    if (value == 0 || value == std::numeric_limits<qulonglong>::max()) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(value / 1000), Qt::UTC);
}

bool isOneOf(const QDBusMessage& error, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (error.errorName() == QLatin1String(name)) return true;
    return false;
}

}  // namespace

// The object's own address, in hex, goes into the connection name, so each instance opens and
// closes its own named connection.
SystemdUserTimer::SystemdUserTimer(QString busAddress, std::chrono::milliseconds callTimeout, QObject* parent)
    : QObject(parent), address_(std::move(busAddress)), timeout_(callTimeout),
      connectionName_(QStringLiteral("soramado-systemd-%1").arg(reinterpret_cast<quintptr>(this), 0, 16)) {}

// A name is only disconnected after nextStep has tried to open it.
SystemdUserTimer::~SystemdUserTimer() {
    if (connectionTried_) QDBusConnection::disconnectFromBus(connectionName_);
}

// Replaces the chain outright; refresh defers and setEnabled returns while busy(), so a running
// chain is never overwritten by them.
void SystemdUserTimer::runSteps(std::vector<Step> steps, std::function<void()> onDone,
                                std::function<void(const QDBusMessage&)> onError) {
    steps_ = std::move(steps);
    next_ = 0;
    onDone_ = std::move(onDone);
    onError_ = std::move(onError);
    nextStep();
}

void SystemdUserTimer::nextStep() {
    // Both ends clear steps_ and move the callback out before calling it, so busy() is already
    // false inside it, and a callback that starts a new chain can set onDone_ and onError_ without
    // destroying the function that is running.
    const auto fail = [this](const QDBusMessage& error) {
        steps_.clear();
        auto onError = std::move(onError_);
        onError(error);
    };
    // An empty list finishes at once, inside the caller's own call.
    if (next_ == steps_.size()) {
        steps_.clear();
        auto onDone = std::move(onDone_);
        onDone();
        return;
    }
    // Without a bus the answer comes as any other does, from the event loop: a caller is never
    // called back from within its own call.
    const auto failSoon = [this, fail](const QString& why) {
        const QDBusMessage error =
            QDBusMessage::createError(QStringLiteral("org.freedesktop.DBus.Error.NoServer"), why);
        QMetaObject::invokeMethod(
            this, [fail, error] { fail(error); }, Qt::QueuedConnection);
    };
    if (address_.isEmpty()) {
        failSoon(QStringLiteral("there is no user bus"));
        return;
    }
    connectionTried_ = true;
    // Qt hands back the connection already open under this name, so one connection serves every
    // step of every chain.
    QDBusConnection bus = QDBusConnection::connectToBus(address_, connectionName_);
    if (!bus.isConnected()) {
        failSoon(QStringLiteral("the user bus at %1 cannot be reached").arg(address_));
        return;
    }
    // next_ moves on before the call is sent, so the answer handler finds its step at next_ - 1.
    const Step& step = steps_[next_++];
    // The watcher is a child of this object; when timeout_ passes with no answer, the watcher
    // finishes with an error reply, which ends the chain through fail.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(step.call(), static_cast<int>(timeout_.count())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, fail](QDBusPendingCallWatcher* answered) {
        // deleteLater, because the watcher is still emitting the signal being handled.
        answered->deleteLater();
        const QDBusMessage reply = answered->reply();
        if (reply.type() == QDBusMessage::ErrorMessage) {
            fail(reply);
            return;
        }
        steps_[next_ - 1].answer(reply);
        nextStep();
    });
}

void SystemdUserTimer::refresh() {
    if (busy()) {
        refreshAgain_ = true;
        return;
    }
    // Starts from an empty reading, so nothing from an earlier one survives; Reach::Known is
    // published only if every step answers.
    reading_ = {};
    reading_.reach = BackgroundTimerStatus::Reach::Known;
    const QString timer = QString::fromLatin1(kTimerUnit);
    const QString service = QString::fromLatin1(kServiceUnit);
    std::vector<Step> steps{
        {[timer] { return managerCall(QStringLiteral("GetUnitFileState"), {timer}); },
         [this](const QDBusMessage& reply) {
             // Unit file states such as "enabled" and "enabled-runtime" both start with "enabled",
             // so both count as enabled.
             reading_.enabled = reply.arguments().value(0).toString().startsWith(QLatin1String("enabled"));
         }},
        {[timer] { return managerCall(QStringLiteral("LoadUnit"), {timer}); },
         [this](const QDBusMessage& reply) { timerPath_ = objectPath(reply); }},
        {[this] { return propertiesOf(timerPath_, "org.freedesktop.systemd1.Unit"); },
         [this](const QDBusMessage& reply) {
             // Any other state, or a missing one, counts as not active.
             reading_.active = propertyMap(reply).value(QStringLiteral("ActiveState")) == QLatin1String("active");
         }},
        {[this] { return propertiesOf(timerPath_, "org.freedesktop.systemd1.Timer"); },
         [this](const QDBusMessage& reply) {
             const QVariantMap timerProperties = propertyMap(reply);
             // Zero or the largest value leaves the run time empty, as realtime decides.
             reading_.nextRun = realtime(timerProperties.value(QStringLiteral("NextElapseUSecRealtime")));
             reading_.lastRun = realtime(timerProperties.value(QStringLiteral("LastTriggerUSec")));
         }},
        {[service] { return managerCall(QStringLiteral("LoadUnit"), {service}); },
         [this](const QDBusMessage& reply) { servicePath_ = objectPath(reply); }},
        {[this] { return propertiesOf(servicePath_, "org.freedesktop.systemd1.Unit"); },
         [this](const QDBusMessage& reply) {
             // The service's state is read through the path that the LoadUnit step before this one
             // stored.
             const QString state = propertyMap(reply).value(QStringLiteral("ActiveState")).toString();
             // A oneshot service is "activating" for as long as its run goes on.
             reading_.running = state == QLatin1String("activating") || state == QLatin1String("active") ||
                                state == QLatin1String("deactivating");
         }},
        {[this] { return propertiesOf(servicePath_, "org.freedesktop.systemd1.Service"); },
         [this](const QDBusMessage& reply) {
             const QVariantMap serviceProperties = propertyMap(reply);
             // This is only whether an exit timestamp exists, so a service that has never run
             // reads as not ended.
             reading_.lastEnded =
                 realtime(serviceProperties.value(QStringLiteral("ExecMainExitTimestamp"))).has_value();
             reading_.lastResult = serviceProperties.value(QStringLiteral("Result")).toString();
             // Result and ExecMainStatus are copied as systemd reports them, whether or not the
             // service has run.
             reading_.lastExitStatus = serviceProperties.value(QStringLiteral("ExecMainStatus")).toInt();
         }},
    };
    // Success publishes reading_ as the new status; any error goes to refreshFailed, which
    // publishes a status that names the kind of failure.
    runSteps(
        std::move(steps), [this] { finishRefresh(reading_); },
        [this](const QDBusMessage& error) { refreshFailed(error); });
}

void SystemdUserTimer::refreshFailed(const QDBusMessage& error) {
    BackgroundTimerStatus failed;
    // The detail prefers the error's message and falls back to its name.
    failed.detail = error.errorMessage().isEmpty() ? error.errorName() : error.errorMessage();
    // The NoServer errors that nextStep makes itself, and errors meaning that nothing owns the
    // systemd name, become NoSystemd. An unknown unit or unit file becomes NotInstalled, and
    // anything else becomes Failed.
    if (isOneOf(error, {"org.freedesktop.DBus.Error.NoServer", "org.freedesktop.DBus.Error.ServiceUnknown",
                        "org.freedesktop.DBus.Error.NameHasNoOwner", "org.freedesktop.DBus.Error.Disconnected"}))
        failed.reach = BackgroundTimerStatus::Reach::NoSystemd;
    else if (isOneOf(error, {"org.freedesktop.systemd1.NoSuchUnit", "org.freedesktop.DBus.Error.FileNotFound"}))
        failed.reach = BackgroundTimerStatus::Reach::NotInstalled;
    else failed.reach = BackgroundTimerStatus::Reach::Failed;
    finishRefresh(std::move(failed));
}

void SystemdUserTimer::finishRefresh(BackgroundTimerStatus status) {
    status_ = std::move(status);
    emit changed();
    // The status is published before any queued refresh starts, so listeners see each reading.
    if (!refreshAgain_) return;
    refreshAgain_ = false;
    refresh();
}

void SystemdUserTimer::setEnabled(bool on) {
    if (busy()) return;
    const QString timer = QString::fromLatin1(kTimerUnit);
    const auto nothing = [](const QDBusMessage&) {};
    // Reload makes systemd reread its unit files after the timer's links are added or removed.
    const Step reload{[] { return managerCall(QStringLiteral("Reload"), {}); }, nothing};
    std::vector<Step> steps;
    if (on) {
        steps = {{[timer] {
                      // The arguments are the unit list, runtime false so the link persists, and
                      // force false.
                      return managerCall(QStringLiteral("EnableUnitFiles"), {QStringList{timer}, false, false});
                  },
                  nothing},
                 reload,
                 {[timer] {
                      // "replace" is the job mode: a start job replaces any conflicting job
                      // already queued.
                      return managerCall(QStringLiteral("StartUnit"), {timer, QStringLiteral("replace")});
                  },
                  nothing}};
    } else {
        steps = {{[timer] {
                      return managerCall(QStringLiteral("StopUnit"), {timer, QStringLiteral("replace")});
                  },
                  nothing},
                 {[timer] {
                      // The arguments are the unit list and runtime false, so the persistent link
                      // is removed.
                      return managerCall(QStringLiteral("DisableUnitFiles"), {QStringList{timer}, false});
                  },
                  nothing},
                 reload};
    }
    // Both outcomes end in refresh, so status_ shows what systemd says now, even after a switch
    // that failed partway.
    runSteps(
        std::move(steps), [this] { refresh(); },
        [this, on](const QDBusMessage& error) {
            // This reads, for example, "systemd could not switch soramado-watch.timer on: "
            // followed by the error.
            emit failed(QStringLiteral("systemd could not switch %1 %2: %3")
                            .arg(QString::fromLatin1(kTimerUnit), on ? QStringLiteral("on") : QStringLiteral("off"),
                                 error.errorMessage().isEmpty() ? error.errorName() : error.errorMessage()));
            refresh();
        });
}

}  // namespace soramado
