// "Show in folder" through the desktop's file manager over D-Bus, and the way round it when
// there is none.
#include "FakeFileManager.h"
#include "PrivateBus.h"
#include "desktop/DbusFileManager.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace soramado;
using namespace soramado::test;

namespace {

constexpr int kReplyLimitMs = 10000;

TEST(DbusFileManager, AsksTheFileManagerToShowTheFileByItsUri) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << bus.error().toStdString();
    FakeFileManager files(bus.address());
    ASSERT_TRUE(files.registered);
    DbusFileManager manager(bus.address());
    int otherwise = 0;
    manager.showItem("/home/u/Music/soramado/Late Jazz #1/朝 & 夜 (2026-12-14).m4a", [&] { ++otherwise; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !files.calls.isEmpty(); }, kReplyLimitMs));
    const QDBusMessage& call = files.calls.first();
    EXPECT_EQ(call.member(), "ShowItems");
    EXPECT_EQ(call.signature(), "ass");
    EXPECT_EQ(
        call.arguments().value(0).toStringList(),
        QStringList{"file:///home/u/Music/soramado/Late%20Jazz%20%231/%E6%9C%9D%20&%20%E5%A4%9C%20(2026-12-14).m4a"});
    EXPECT_EQ(call.arguments().value(1).toString(), "");
    QTest::qWait(100);
    EXPECT_EQ(otherwise, 0);
}

// No bus, no file manager on it, or one that never answers: the other way is taken, once.
TEST(DbusFileManager, WithoutAFileManagerTheOtherWayIsTaken) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << bus.error().toStdString();
    FakeFileManager silent(bus.address());
    silent.answering = false;
    PrivateBus empty;
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QString address;
    };
    const Case cases[] = {
        {"NoBus", QString()},
        {"NoBusThere", QStringLiteral("unix:path=") + dir.filePath("no-bus")},
        {"NoFileManager", empty.address()},
        {"NoAnswer", bus.address()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DbusFileManager manager(c.address, std::chrono::milliseconds(300));
        int otherwise = 0;
        manager.showItem("/tmp/a.m4a", [&] { ++otherwise; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return otherwise > 0; }, kReplyLimitMs));
        QTest::qWait(50);
        EXPECT_EQ(otherwise, 1);
    }
}

}  // namespace
