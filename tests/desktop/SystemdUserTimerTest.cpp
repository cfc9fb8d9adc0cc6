// The background runs' switch against a stand-in for the user's systemd on a private bus:
// what is asked of systemd to switch on and off, what it says back, and no systemd at all.
#include "FakeSystemd.h"
#include "PrivateBus.h"
#include "desktop/SystemdUserTimer.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace soramado;
using namespace soramado::test;

namespace {

// Bounds every wait for a reply or a signal; the hang test's own timeout of 300 ms stays well
// under it.
constexpr int kReplyLimitMs = 10000;
using Reach = BackgroundTimerStatus::Reach;

// 2026-12-20 06:04:00 UTC and 00:03:30 UTC, in systemd's microseconds.
constexpr qulonglong kNextRun = 1797746640000000ULL;
constexpr qulonglong kLastRun = 1797725010000000ULL;

// Each test gets a fresh private bus. SetUp stops the test, with the daemon's error, when the bus
// gave no address.
class SystemdTimerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(bus.address().isEmpty()) << bus.error().toStdString(); }

    // Asks and waits for the answer.
    static void refreshed(SystemdUserTimer& timer) {
        // The spy is made before refresh() so that no changed signal can be missed.
        QSignalSpy changed(&timer, &SystemdUserTimer::changed);
        timer.refresh();
        ASSERT_TRUE(changed.wait(kReplyLimitMs));
    }
    static void waitUntilIdle(SystemdUserTimer& timer) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !timer.busy(); }, kReplyLimitMs));
    }

    PrivateBus bus;
};

TEST_F(SystemdTimerTest, SwitchingOnEnablesReloadsAndStartsTheTimerThenTellsTheNextRun) {
    FakeSystemd systemd(bus.address());
    ASSERT_TRUE(systemd.registered);
    systemd.installWatchUnits();
    systemd.nextElapse = kNextRun;
    // The timer is made after the fake holds its name and units, so its first look finds them.
    SystemdUserTimer timer(bus.address());
    refreshed(timer);
    EXPECT_EQ(timer.status().reach, Reach::Known);
    EXPECT_FALSE(timer.status().enabled);
    EXPECT_FALSE(timer.status().active);
    // The fake's timer starts inactive with NextElapseUSecRealtime at 0, which the timer reports
    // as no next run.
    EXPECT_EQ(timer.status().nextRun, std::nullopt);

    systemd.calls.clear();
    timer.setEnabled(true);
    // busy() is already true on return, before any reply has come.
    EXPECT_TRUE(timer.busy());
    waitUntilIdle(timer);
    // As systemctl --user enable --now does it, then a fresh look.
    const QStringList switched = systemd.calls.mid(0, 3);
    EXPECT_EQ(switched, (QStringList{"EnableUnitFiles soramado-watch.timer false false", "Reload",
                                     "StartUnit soramado-watch.timer replace"}));
    EXPECT_EQ(systemd.units["soramado-watch.timer"].fileState, "enabled");
    const BackgroundTimerStatus& on = timer.status();
    EXPECT_EQ(on.reach, Reach::Known);
    EXPECT_TRUE(on.enabled);
    EXPECT_TRUE(on.active);
    // StartUnit made the fake set NextElapseUSecRealtime to kNextRun, which comes back here as a
    // UTC time.
    EXPECT_EQ(on.nextRun, QDateTime(QDate(2026, 12, 20), QTime(6, 4), Qt::UTC));
    EXPECT_FALSE(on.running);
    // The service's exit timestamp is still 0, and that is expected to read as no finished run.
    EXPECT_FALSE(on.lastEnded);
}

TEST_F(SystemdTimerTest, SwitchingOffStopsAndDisablesTheTimer) {
    FakeSystemd systemd(bus.address());
    systemd.installWatchUnits();
    // The timer is set up as already switched on, with a next run, so the first refresh sees it
    // enabled.
    systemd.units["soramado-watch.timer"].fileState = "enabled";
    systemd.units["soramado-watch.timer"].activeState = "active";
    systemd.units["soramado-watch.timer"].properties["NextElapseUSecRealtime"] = kNextRun;
    SystemdUserTimer timer(bus.address());
    refreshed(timer);
    EXPECT_TRUE(timer.status().enabled);

    systemd.calls.clear();
    timer.setEnabled(false);
    waitUntilIdle(timer);
    // This is the reverse of the order used for switching on. DisableUnitFiles carries one false
    // flag where enabling carries two.
    EXPECT_EQ(systemd.calls.mid(0, 3), (QStringList{"StopUnit soramado-watch.timer replace",
                                                    "DisableUnitFiles soramado-watch.timer false", "Reload"}));
    EXPECT_FALSE(timer.status().enabled);
    EXPECT_FALSE(timer.status().active);
    // StopUnit set the fake's NextElapseUSecRealtime back to 0.
    EXPECT_EQ(timer.status().nextRun, std::nullopt);
}

TEST_F(SystemdTimerTest, TellsTheLastRunAndHowItEnded) {
    FakeSystemd systemd(bus.address());
    systemd.installWatchUnits();
    systemd.units["soramado-watch.timer"].properties["LastTriggerUSec"] = kLastRun;
    // The service exited with status 3, 90 s (90000000 µs) after the timer fired.
    systemd.units["soramado-watch.service"].properties = {{"Result", QStringLiteral("exit-code")},
                                                          {"ExecMainStatus", 3},
                                                          {"ExecMainExitTimestamp", kLastRun + 90000000ULL}};
    SystemdUserTimer timer(bus.address());
    refreshed(timer);
    const BackgroundTimerStatus& status = timer.status();
    EXPECT_EQ(status.lastRun, QDateTime(QDate(2026, 12, 20), QTime(0, 3, 30), Qt::UTC));
    EXPECT_TRUE(status.lastEnded);
    EXPECT_EQ(status.lastResult, "exit-code");
    EXPECT_EQ(status.lastExitStatus, 3);

    // A run going on now: its oneshot service is activating.
    systemd.units["soramado-watch.service"].activeState = "activating";
    refreshed(timer);
    EXPECT_TRUE(timer.status().running);
}

TEST_F(SystemdTimerTest, ARefusedSwitchIsToldAndTheStateReadAgain) {
    FakeSystemd systemd(bus.address());
    systemd.installWatchUnits();
    // Only enabling is refused; the reads before and after it are still answered.
    systemd.refused = {"EnableUnitFiles"};
    SystemdUserTimer timer(bus.address());
    refreshed(timer);
    QSignalSpy failed(&timer, &SystemdUserTimer::failed);
    timer.setEnabled(true);
    ASSERT_TRUE(failed.wait(kReplyLimitMs));
    EXPECT_EQ(failed.first().first().toString(), "systemd could not switch soramado-watch.timer on: Access denied");
    waitUntilIdle(timer);
    // After the refused enable, the timer does not go on to start the unit.
    EXPECT_FALSE(systemd.calls.join('\n').contains("StartUnit"));
    EXPECT_EQ(timer.status().reach, Reach::Known);
    EXPECT_FALSE(timer.status().enabled);
}

TEST_F(SystemdTimerTest, WithoutTheUnitsSystemdSaysTheyAreNotInstalled) {
    // No units are installed, so GetUnitFileState fails with FileNotFound and its message becomes
    // the detail.
    FakeSystemd systemd(bus.address());
    SystemdUserTimer timer(bus.address());
    refreshed(timer);
    EXPECT_EQ(timer.status().reach, Reach::NotInstalled);
    EXPECT_EQ(timer.status().detail, "No such file or directory");
}

TEST_F(SystemdTimerTest, ASystemdThatNeverAnswersIsGivenUpOnAfterTheTimeout) {
    FakeSystemd systemd(bus.address());
    systemd.installWatchUnits();
    systemd.answering = false;
    // The 300 ms timeout makes the unanswered calls give up long before kReplyLimitMs, and changed
    // still comes, with reach Failed.
    SystemdUserTimer timer(bus.address(), std::chrono::milliseconds(300));
    refreshed(timer);
    EXPECT_EQ(timer.status().reach, Reach::Failed);
    EXPECT_FALSE(timer.busy());
}

// No systemd: a bus without it, a bus that is not there, and no bus at all. Nothing waits.
TEST_F(SystemdTimerTest, WithoutAUserSystemdItSaysSo) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QString address;
    };
    // These are a bus without the systemd name, a socket path in an empty directory, and an empty
    // address.
    const Case cases[] = {
        {"BusWithoutSystemd", bus.address()},
        {"NoBusThere", QStringLiteral("unix:path=") + dir.filePath("no-bus")},
        {"NoBus", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SystemdUserTimer timer(c.address);
        refreshed(timer);
        EXPECT_EQ(timer.status().reach, Reach::NoSystemd) << timer.status().detail.toStdString();
        QSignalSpy failed(&timer, &SystemdUserTimer::failed);
        timer.setEnabled(true);
        // Switching on with no systemd ends in the failed signal rather than a hang, and the reach
        // stays NoSystemd.
        ASSERT_TRUE(failed.wait(kReplyLimitMs));
        waitUntilIdle(timer);
        EXPECT_EQ(timer.status().reach, Reach::NoSystemd);
    }
}

}  // namespace
