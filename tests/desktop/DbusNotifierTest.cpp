// Announcing a recording's end over D-Bus, to a fake notification service on a private bus.
#include "FakeNotificationService.h"
#include "PrivateBus.h"
#include "desktop/DbusNotifier.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVirtualObject>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <future>

using namespace soramado;
using namespace soramado::test;

namespace {

constexpr int kReplyLimitMs = 10000;

struct NoticeCase {
    const char* name;
    QStringList capabilities;
    RecordingEnd end;
    const char* summary;
    const char* body;
    const char* category;
};

const NoticeCase kNoticeCases[] = {
    {"RecordedPlainBody",
     {"body", "actions"},
     {true, "/home/u/Late Jazz & <Blues>.m4a", ""},
     "Recording finished",
     "/home/u/Late Jazz & <Blues>.m4a",
     "transfer.complete"},
    {"RecordedMarkupBodyEscaped",
     {"body", "body-markup"},
     {true, "/home/u/Late Jazz & <Blues>.m4a", ""},
     "Recording finished",
     "/home/u/Late Jazz &amp; &lt;Blues&gt;.m4a",
     "transfer.complete"},
    {"FailedWithReason",
     {"body"},
     {false, "朝のジャズ", "ffmpeg could not be started"},
     "Recording failed",
     "朝のジャズ: ffmpeg could not be started",
     "transfer.error"},
    {"FailedWithoutReason", {}, {false, "/tmp/x.m4a", ""}, "Recording failed", "/tmp/x.m4a", "transfer.error"},
};

}  // namespace

TEST(DbusNotifier, AnnouncesEachEndToTheNotificationService) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << bus.error().toStdString();
    for (const NoticeCase& c : kNoticeCases) {
        SCOPED_TRACE(c.name);
        FakeNotificationService service(bus.address(), c.capabilities);
        ASSERT_TRUE(service.registered);
        DbusNotifier notifier(bus.address());
        notifier.recordingEnded(c.end);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !service.notifyCalls.isEmpty(); }, kReplyLimitMs));

        const QDBusMessage& call = service.notifyCalls.first();
        EXPECT_EQ(call.signature().toStdString(), "susssasa{sv}i");
        const QVariantList args = call.arguments();
        ASSERT_EQ(args.size(), 8);
        EXPECT_EQ(args[0].toString(), "soramado");  // application name
        EXPECT_EQ(args[1].toUInt(), 0u);            // a new notification, replacing none
        EXPECT_EQ(args[2].toString(), "soramado");  // icon
        EXPECT_EQ(args[3].toString().toStdString(), c.summary);
        EXPECT_EQ(args[4].toString().toStdString(), c.body);
        EXPECT_TRUE(args[5].toStringList().isEmpty());
        const QVariantMap hints = qdbus_cast<QVariantMap>(args[6]);
        EXPECT_EQ(hints.value("desktop-entry").toString(), "soramado");
        EXPECT_EQ(hints.value("category").toString().toStdString(), c.category);
        EXPECT_EQ(args[7].toInt(), -1);  // the server's own display time
        EXPECT_EQ(service.notifyCalls.size(), 1);
    }
}

// Without a notification service the question is asked and left: the caller never waits, and
// the unanswered question is cleaned away.
TEST(DbusNotifier, WithoutAServiceNothingHappens) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << bus.error().toStdString();
    DbusNotifier notifier(bus.address());
    notifier.recordingEnded({true, "/tmp/a.m4a", ""});
    EXPECT_EQ(notifier.findChildren<QDBusPendingCallWatcher*>().size(), 1) << "the call waited for its answer";
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return notifier.findChildren<QDBusPendingCallWatcher*>().isEmpty(); }, kReplyLimitMs));
}

// Episodes that left the catalogue unrecorded: one notice for the run, from a window (queued,
// answered through its event loop) or from the command line (waited for, on a thread with no
// event loop, before the process ends).
TEST(DbusNotifier, MissedEpisodesAreOneNoticeQueuedOrWaited) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << bus.error().toStdString();
    struct Case {
        const char* name;
        DbusNotifier::Delivery delivery;
        QStringList capabilities;
        QStringList episodes;
        const char* summary;
        const char* body;
    };
    const Case cases[] = {
        {"OneQueued",
         DbusNotifier::Delivery::Queued,
         {"body"},
         {"ラジオ英会話 / 第10回"},
         "An episode was missed",
         "ラジオ英会話 / 第10回"},
        {"TwoWaitedMarkupEscaped",
         DbusNotifier::Delivery::Waited,
         {"body", "body-markup"},
         {"Jazz / A & <B>", "Jazz / C"},
         "2 episodes were missed",
         "Jazz / A &amp; &lt;B&gt;\nJazz / C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeNotificationService service(bus.address(), c.capabilities);
        ASSERT_TRUE(service.registered);
        const auto announce = [&] {
            DbusNotifier notifier(bus.address(), nullptr, c.delivery);
            notifier.episodesMissed({});  // nothing missed: nothing said
            notifier.episodesMissed(c.episodes);
            // The answers of a queued notice come through this thread's event loop.
            if (c.delivery == DbusNotifier::Delivery::Queued) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return !service.notifyCalls.isEmpty(); }, kReplyLimitMs));
            }
        };
        if (c.delivery == DbusNotifier::Delivery::Queued) {
            announce();
        } else {
            // The service answers on this thread while the notifier waits on its own.
            auto waited = std::async(std::launch::async, announce);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return waited.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, kReplyLimitMs));
            waited.get();
            EXPECT_EQ(service.notifyCalls.size(), 1) << "the call returned before the notice was made";
        }
        ASSERT_EQ(service.notifyCalls.size(), 1);
        const QVariantList args = service.notifyCalls.first().arguments();
        ASSERT_EQ(args.size(), 8);
        EXPECT_EQ(args[3].toString().toStdString(), c.summary);
        EXPECT_EQ(args[4].toString().toStdString(), c.body);
        EXPECT_EQ(qdbus_cast<QVariantMap>(args[6]).value("category").toString(), "transfer.error");
    }
}

TEST(DbusNotifier, WithoutABusNothingHappens) {
    QTemporaryDir dir;
    for (const QString& address : {QString(), QStringLiteral("unix:path=") + dir.filePath("no-bus")}) {
        SCOPED_TRACE(address.toStdString());
        DbusNotifier notifier(address);
        notifier.recordingEnded({false, "A", "ffmpeg could not be started"});
        EXPECT_TRUE(notifier.findChildren<QDBusPendingCallWatcher*>().isEmpty());
    }
}
