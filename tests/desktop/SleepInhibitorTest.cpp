// Holding off sleep while recording, against a stand-in logind on a private bus: the
// descriptor logind hands out is kept while the hold lives and closed when it goes.
#include "PrivateBus.h"
#include "desktop/SleepInhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QTest>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <future>

using namespace soramado;
using namespace soramado::test;

namespace {

constexpr int kLimitMs = 10000;

// Answers Inhibit as logind does: the write end of a pipe, whose read end it keeps to see when
// every copy is closed. With `refuse`, answers with an error instead.
class StandInLogind : public QDBusVirtualObject {
public:
    StandInLogind(const QString& address, bool refuse)
        : refuse_(refuse), bus_(QDBusConnection::connectToBus(address, QStringLiteral("stand-in-logind"))) {
        registered = bus_.isConnected() && bus_.registerService(QStringLiteral("org.freedesktop.login1")) &&
                     bus_.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), this);
    }
    ~StandInLogind() override {
        bus_.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
        QDBusConnection::disconnectFromBus(bus_.name());
        if (readEnd >= 0) ::close(readEnd);
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QStringLiteral("org.freedesktop.login1.Manager") ||
            message.member() != QStringLiteral("Inhibit"))
            return false;
        calls.append(message);
        if (refuse_) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                                     QStringLiteral("not allowed")));
            return true;
        }
        int ends[2];
        if (::pipe(ends) != 0) return false;
        readEnd = ends[0];
        connection.send(message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(ends[1]))));
        ::close(ends[1]);
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

    // Every copy of the write end handed out is closed.
    bool released() const {
        pollfd p{readEnd, POLLIN, 0};
        return ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP);
    }

    bool registered = false;
    QList<QDBusMessage> calls;
    int readEnd = -1;

private:
    bool refuse_;
    QDBusConnection bus_;
};

// Asks on another thread while this one's event loop lets the stand-in answer.
std::shared_ptr<void> inhibitFromAnotherThread(const QString& address) {
    auto asked =
        std::async(std::launch::async, [address] { return inhibitSleep(address, QStringLiteral("Recording 第10回")); });
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return asked.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }, kLimitMs));
    return asked.get();
}

}  // namespace

TEST(SleepInhibitor, HoldsLogindsDescriptorUntilTheHoldIsDropped) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << bus.error().toStdString();
    StandInLogind logind(bus.address(), false);
    ASSERT_TRUE(logind.registered);

    std::shared_ptr<void> hold = inhibitFromAnotherThread(bus.address());
    ASSERT_TRUE(hold);
    ASSERT_EQ(logind.calls.size(), 1);
    EXPECT_EQ(logind.calls[0].signature().toStdString(), "ssss");
    const QVariantList args = logind.calls[0].arguments();
    EXPECT_EQ(args[0].toString(), "sleep");
    EXPECT_EQ(args[1].toString(), "soramado");
    EXPECT_EQ(args[2].toString(), "Recording 第10回");
    EXPECT_EQ(args[3].toString(), "delay");
    // Held: nothing of the hold's copy was closed yet.
    QTest::qWait(100);
    EXPECT_FALSE(logind.released());

    hold.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return logind.released(); }, kLimitMs));
}

TEST(SleepInhibitor, WithoutLogindNothingIsHeldAndNothingBreaks) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << bus.error().toStdString();
    EXPECT_FALSE(inhibitSleep(QString(), QStringLiteral("Recording")));
    // A bus without logind, and a logind that refuses.
    EXPECT_FALSE(inhibitFromAnotherThread(bus.address()));
    StandInLogind refusing(bus.address(), true);
    ASSERT_TRUE(refusing.registered);
    EXPECT_FALSE(inhibitFromAnotherThread(bus.address()));
    EXPECT_EQ(refusing.calls.size(), 1);
    // No bus at all where the address points.
    EXPECT_FALSE(inhibitSleep(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("Recording")));
}
