// status and the alerts of watch, as a user meets them: in-process runs against the loopback
// catalogue with real ffmpeg, on a simulated clock, the desktop told through a fake
// notification service on a private bus.
#include "CliFixture.h"
#include "FakeNotificationService.h"
#include "PrivateBus.h"
#include "cli/TimerSchedule.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <gmock/gmock.h>

#include <future>

namespace soramado::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::chrono_literals;

// Day zero at midnight UTC; at() counts hours from here.
const QDateTime kDayZero = QDateTime::fromString(QStringLiteral("2026-12-15T00:00:00Z"), Qt::ISODate);

class StatusTest : public CliFixture {
protected:
    void SetUp() override {
        CliFixture::SetUp();
        ASSERT_EQ(cli({"subscribe", "英会話"}).code, 0);
    }
    // Settings with the clock fixed at day zero plus the given hours; at(97) gives
    // 2026-12-19T01:00:00Z.
    CliSetup at(double hours) const {
        CliSetup s = settings();
        s.fixedNow = kDayZero.addSecs(static_cast<qint64>(hours * 3600));
        return s;
    }
    // Runs status --json at the given hour and returns the parsed object; timer, when given,
    // answers with the time of the timer's next run.
    QJsonObject statusAt(double hours, const std::function<std::optional<QDateTime>()>& timer = nullptr) const {
        CliSetup s = at(hours);
        // With a null timer, the status reports no next run, as the second status below expects.
        s.timerNextRun = timer;
        const CliResult result = cliWith(s, {"status", "--json"});
        EXPECT_EQ(result.code, 0) << result.err;
        return QJsonDocument::fromJson(QByteArray::fromStdString(result.out)).object();
    }
};

TEST_F(StatusTest, SaysTheRunsWhatWaitsWhatWasMissedTheSpaceAndTheTimer) {
    const FakeEpisode gone = episode("ラジオ英会話 第9回", "2026-12-07", "gone/stream.m3u8");
    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {episode("ラジオ英会話 第10回", "2026-12-14"), gone}}});
    // Exit 4, as the episode at gone/stream.m3u8 fails while the other is recorded.
    EXPECT_EQ(cliWith(at(0), {"watch"}).code, 4);

    // Status three hours after the run, with the timer saying its next run is at 06:00.
    const QJsonObject first = statusAt(3, [] { return kDayZero.addSecs(6 * 3600); });
    const QJsonObject lastRun = first["last_run"].toObject();
    EXPECT_EQ(lastRun["started"].toString(), "2026-12-15T00:00:00Z");
    EXPECT_EQ(lastRun["reached_catalogue"].toBool(), true);
    EXPECT_EQ(lastRun["recorded"].toInt(), 1);
    EXPECT_EQ(lastRun["failed_episode"].toInt(), 1);
    EXPECT_EQ(lastRun["failed_other"].toInt(), 0);
    // The run is expected to count as good although one episode failed.
    EXPECT_EQ(lastRun["good"].toBool(), true);
    EXPECT_EQ(first["last_good_run"].toObject()["started"].toString(), "2026-12-15T00:00:00Z");
    const QJsonArray due = first["due"].toArray();
    ASSERT_EQ(due.size(), 1);
    EXPECT_EQ(due[0].toObject()["title"].toString(), "ラジオ英会話 第9回");
    EXPECT_EQ(due[0].toObject()["due_since"].toString(), "2026-12-15T00:00:00Z");
    // Due since the run at 00:00 and looked at 03:00: 3 × 3600 = 10800 seconds.
    EXPECT_EQ(due[0].toObject()["due_seconds"].toInt(), 3 * 3600);
    // The failing stream answers 404, and the last error says so.
    EXPECT_THAT(due[0].toObject()["last_error"].toString().toStdString(), HasSubstr("404"));
    EXPECT_TRUE(first["missed_since_last_look"].toArray().isEmpty());
    EXPECT_EQ(first["next_run"].toString(), "2026-12-15T06:00:00Z");
    // The default floor when none is set: 1 GiB, 1073741824 bytes.
    EXPECT_EQ(first["min_free_bytes"].toDouble(), 1073741824.0);
    EXPECT_GT(first["free_bytes"].toDouble(), 0.0);
    EXPECT_EQ(first["folder"].toString(), musicDir());
    EXPECT_TRUE(first["alerts"].toArray().isEmpty());

    // It leaves while the machine is off for 4 days: missed, for not running.
    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {episode("ラジオ英会話 第10回", "2026-12-14")}}});
    // At 96 hours, four days on, the failing episode is no longer offered; the run exits 4 for the
    // miss.
    EXPECT_EQ(cliWith(at(96), {"watch"}).code, 4);
    const QJsonObject second = statusAt(97);
    const QJsonArray missed = second["missed_since_last_look"].toArray();
    ASSERT_EQ(missed.size(), 1);
    EXPECT_EQ(missed[0].toObject()["title"].toString(), "ラジオ英会話 第9回");
    EXPECT_EQ(missed[0].toObject()["last_error"].toString(), "not running");
    // Missed at the run that noticed it, 2026-12-19T00:00:00Z, 96 hours after day zero.
    EXPECT_EQ(missed[0].toObject()["missed_at"].toString(), "2026-12-19T00:00:00Z");
    // The last look is the status at 03:00 on day zero, the only one before this.
    EXPECT_EQ(second["last_look"].toString(), "2026-12-15T03:00:00Z");
    // No timer answer was given, so the next run is null.
    EXPECT_TRUE(second["next_run"].isNull());
    // Looked at: the next status shows it no more.
    EXPECT_TRUE(statusAt(98)["missed_since_last_look"].toArray().isEmpty());

    CliSetup text = at(98);
    const CliResult shown = cliWith(text, {"status"});
    EXPECT_EQ(shown.code, 0) << shown.err;
    EXPECT_THAT(shown.out, HasSubstr("last good run:  2026-12-"));
    // The text form also says why the next run is not known.
    EXPECT_THAT(shown.out, HasSubstr("next run:       not known (systemd knows no soramado-watch.timer here)\n"));
    EXPECT_THAT(shown.out, HasSubstr("min-free 1.0 GiB"));
    // Nothing is due: the failing episode left the catalogue and the other was recorded.
    EXPECT_THAT(shown.out, HasSubstr("due:            0\n"));
}

TEST_F(StatusTest, AnAlertIsToldOnceWithItsExitCodeAndADesktopNotice) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << bus.error().toStdString();
    // The service advertises only the body capability, so notification bodies are sent as plain
    // text.
    FakeNotificationService service(bus.address(), {"body"});
    ASSERT_TRUE(service.registered);
    ASSERT_EQ(cli({"subscribe", "Jazz"}).code, 0);
    // From here on Jazz matches no series; the run at day zero is where its silence starts.
    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {}}});
    EXPECT_EQ(cliWith(at(0), {"watch"}).code, 0);

    // Runs watch on another thread with the private bus; qWaitFor processes this thread's events
    // while waiting, which lets the service answer, and the result is returned once the run ends.
    const auto watchOnTheBus = [&](double hours) {
        CliSetup s = at(hours);
        s.sessionBus = bus.address();
        auto run = std::async(std::launch::async, [&] { return cliWith(s, {"watch"}); });
        // The service answers on this thread.
        EXPECT_TRUE(QTest::qWaitFor([&] { return run.wait_for(0s) == std::future_status::ready; }, 60000));
        return run.get();
    };
    // Eight days after the first run the silence becomes an alert: exit code 7, a message on
    // stderr and one desktop notice.
    const CliResult noticing = watchOnTheBus(8 * 24);
    EXPECT_EQ(noticing.code, 7) << noticing.err;
    EXPECT_THAT(noticing.err, HasSubstr("soramado-cli: alert: the followed keyword \"Jazz\" has matched no series "
                                        "for 8 d: the series may have been renamed or ended"));
    ASSERT_EQ(service.notifyCalls.size(), 1);
    const QVariantList args = service.notifyCalls.first().arguments();
    // A desktop Notify call takes eight arguments; index 3 is the summary and index 4 the body.
    ASSERT_EQ(args.size(), 8);
    EXPECT_EQ(args[3].toString(), "soramado needs a look");
    EXPECT_THAT(args[4].toString().toStdString(), HasSubstr("\"Jazz\" has matched no series for 8 d"));

    // Six hours later the alert still holds but is not told again: exit 0, no alert on stderr and
    // no second notice.
    const CliResult next = watchOnTheBus(8 * 24 + 6);
    EXPECT_EQ(next.code, 0) << next.err;
    EXPECT_THAT(next.err, Not(HasSubstr("alert")));
    EXPECT_EQ(service.notifyCalls.size(), 1);

    // status shows it for as long as it lasts.
    const QJsonArray alerts = statusAt(8 * 24 + 7)["alerts"].toArray();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].toObject()["kind"].toString(), "keyword-silent");
    EXPECT_EQ(alerts[0].toObject()["subject"].toString(), "Jazz");
    // The alert dates from the run at day zero, when Jazz first matched nothing.
    EXPECT_EQ(alerts[0].toObject()["since"].toString(), "2026-12-15T00:00:00Z");
}

// timerTimeFrom reads systemctl's "@" followed by epoch seconds; 1766037852 gives
// 2025-12-18T06:04:12Z, and empty, n/a, a bare @, @0, non-digits and the dated form all give
// nullopt.
TEST(TimerSchedule, ReadsWhatSystemctlPrints) {
    EXPECT_EQ(cli::timerTimeFrom(QStringLiteral("@1766037852\n")),
              QDateTime::fromString(QStringLiteral("2025-12-18T06:04:12Z"), Qt::ISODate));
    for (const char* none : {"", "n/a", "@", "@0", "@abc", "Fri 2026-12-18 06:04:12 UTC"})
        EXPECT_EQ(cli::timerTimeFrom(QString::fromUtf8(none)), std::nullopt) << none;
}

}  // namespace
}  // namespace soramado::test
