// What a watch run leaves behind so that a recorder that stopped working shows it: its row in
// the library, the alerts told once each, the episodes that left while no run came, and the
// hold on the machine's sleep while recordings run. Real ffmpeg against the loopback catalogue,
// the library in a temporary home, a simulated clock.
#include "RecorderFixture.h"
#include "library/Library.h"
#include "recorder/Recorder.h"
#include "recorder/RecorderError.h"

#include <gmock/gmock.h>

#include <atomic>
#include <memory>

namespace soramado::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

const QDateTime kDayZero = QDateTime::fromString(QStringLiteral("2026-12-15T00:00:00Z"), Qt::ISODate);

class RunRecordTest : public RecorderFixture {
protected:
    QDateTime now = kDayZero;

    RecorderSetup clocked() {
        RecorderSetup s = setup();
        s.library.clock = [this] { return now; };
        return s;
    }
    // One watch run; a run that throws is reported by its kind name.
    std::vector<std::string> watchAt(double hours, RunReport* report = nullptr, RecorderSetup with = {}) {
        now = kDayZero.addSecs(static_cast<qint64>(hours * 3600));
        if (with.libraryPath.isEmpty()) with = clocked();
        EventLog log;
        CatalogueSession feeds = session();
        try {
            RunReport got = Recorder(with, feeds, log).watch({musicDir(), 1, false});
            if (report) *report = got;
        } catch (const RecorderError&) {
            std::vector<std::string> lines = log.lines();
            lines.insert(lines.begin(), "run failed");
            return lines;
        }
        return log.lines();
    }
    void apiDown(bool down) {
        catalogue->setApiFault(down ? std::function<int(const std::string&)>([](const std::string&) { return 503; })
                                    : std::function<int(const std::string&)>());
    }
    static std::vector<std::string> alertsIn(const std::vector<std::string>& lines) {
        std::vector<std::string> alerts;
        for (const std::string& line : lines)
            if (line.starts_with("alert ")) alerts.push_back(line);
        return alerts;
    }
};

TEST_F(RunRecordTest, EveryRunLeavesItsRowWithWhoseFaultAFailureWas) {
    follow({QStringLiteral("英会話")});
    catalogue->setSeries({{"ラジオ英会話",
                           "SITE1",
                           "01",
                           {episode("第10回", "2026-12-14"), episode("第9回", "2026-12-07", "gone/stream.m3u8")}}});
    watchAt(0);
    apiDown(true);
    EXPECT_THAT(watchAt(6), ElementsAre("run failed"));
    apiDown(false);

    Library library = Library::open(libraryPath());
    const std::optional<RunRecord> last = library.lastRun();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->started, QDateTime::fromString(QStringLiteral("2026-12-15T06:00:00Z"), Qt::ISODate));
    EXPECT_FALSE(last->reachedCatalogue);
    EXPECT_THAT(last->error.toStdString(), HasSubstr("new_arrivals"));
    EXPECT_FALSE(last->good());

    // The first run recorded one episode and failed the other by that episode's own fault (its
    // stream is gone): still a good run.
    const std::optional<RunRecord> good = library.lastGoodRun();
    ASSERT_TRUE(good);
    EXPECT_EQ(good->started, kDayZero);
    EXPECT_TRUE(good->reachedCatalogue);
    EXPECT_EQ(good->recorded, 1);
    EXPECT_EQ(good->failedEpisode, 1);
    EXPECT_EQ(good->failedOther, 0);
    EXPECT_EQ(good->seriesUnread, 0);
    EXPECT_TRUE(good->error.isEmpty());
    EXPECT_GE(good->seconds, 0.0);
    EXPECT_EQ(library.firstRunStarted(), kDayZero);

    // A series that cannot be read is not the episodes' fault: that run is not good.
    catalogue->setApiFault(
        [](const std::string& target) { return target.find("site_id=SITE1") != std::string::npos ? 500 : 0; });
    watchAt(12);
    EXPECT_EQ(library.lastRun()->seriesUnread, 1);
    EXPECT_TRUE(library.lastRun()->reachedCatalogue);
    EXPECT_EQ(library.lastGoodRun()->started, kDayZero);
}

// Each alert is told by the first run that finds it, not by the runs after, and again only once
// its situation ended and came back.
TEST_F(RunRecordTest, EachAlertIsToldOnceUntilItsSituationChanges) {
    follow({QStringLiteral("英会話"), QStringLiteral("Jazz")});
    // Jazz matches nothing from the start; the episode's stream is gone for good.
    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {episode("第10回", "2026-12-14", "gone/stream.m3u8")}}});
    struct Step {
        double hour;
        bool apiDown;
        std::vector<std::string> alerts;
    };
    const Step timeline[] = {
        {0, false, {}},
        {24, true, {}},
        // Past 24 h without a good run; the episode waits past 48 h only later.
        {30, true, {"alert no-good-run"}},
        {36, true, {}},
        {42, true, {}},
        {54, false, {"alert episode-due: [radio]vod;第10回;r1;2026-12-14T06:00:00+09:00_2026-12-14T06:00:06+09:00"}},
        {60, false, {}},
        // Down again: told again once it is 24 h since the last good run.
        {80, true, {}},
        {85, true, {"alert no-good-run"}},
        {96, true, {}},
        {7 * 24 + 6, false, {"alert keyword-silent: Jazz"}},
        {7 * 24 + 12, false, {}},
    };
    for (const Step& step : timeline) {
        SCOPED_TRACE(step.hour);
        apiDown(step.apiDown);
        EXPECT_EQ(alertsIn(watchAt(step.hour)), step.alerts);
    }
    apiDown(false);

    // What is in force now, as the window asks for it.
    Library library = Library::open(libraryPath());
    const std::vector<Alert> current = currentAlerts(library, now);
    ASSERT_EQ(current.size(), 2u);
    EXPECT_EQ(current[0].kind, AlertKind::KeywordSilent);
    EXPECT_EQ(current[0].subject, QStringLiteral("Jazz"));
    EXPECT_EQ(current[0].since, kDayZero);
    EXPECT_EQ(current[1].kind, AlertKind::EpisodeLongDue);
    EXPECT_EQ(current[1].episode, QStringLiteral("ラジオ英会話 / 第10回"));
    EXPECT_EQ(current[1].since, kDayZero);
}

TEST_F(RunRecordTest, TheDiskLowAlertFollowsWhatTheLastRunFound) {
    follow({QStringLiteral("英会話")});
    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {}}});
    Library library = Library::open(libraryPath());
    RunRecord low;
    low.started = kDayZero;
    low.reachedCatalogue = true;
    low.diskFree = 500'000'000;
    low.diskFloor = 1'073'741'824;
    library.noteRun(low);
    const std::vector<Alert> alerts = currentAlerts(library, kDayZero.addSecs(60));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].kind, AlertKind::DiskLow);
    EXPECT_EQ(alerts[0].diskFree, 500'000'000);
    EXPECT_EQ(alerts[0].diskFloor, 1'073'741'824);
    // A run that found room ends it.
    watchAt(1);
    EXPECT_THAT(currentAlerts(library, now), IsEmpty());
}

TEST_F(RunRecordTest, EpisodesThatLeftWhileNoRunCameAreMissedForNotRunning) {
    follow({QStringLiteral("英会話")});
    const FakeEpisode gone = episode("第8回", "2026-11-30", "gone/stream.m3u8");
    const FakeEpisode stays = episode("第9回", "2026-12-07", "gone/stream.m3u8");
    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {gone, stays}}});
    watchAt(0);
    // 6 hours later, as the timer runs: it left while runs came; its own failures say why.
    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {stays}}});
    RunReport soon;
    watchAt(6, &soon);
    ASSERT_EQ(soon.missed.size(), 1u);
    ASSERT_EQ(soon.missed[0].tries.size(), 1u);
    EXPECT_THAT(soon.missed[0].tries[0].reason.toStdString(), HasSubstr("404"));

    // The machine was off for 4 days.
    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {}}});
    RunReport late;
    watchAt(6 + 4 * 24, &late);
    ASSERT_EQ(late.missed.size(), 1u);
    EXPECT_EQ(late.missed[0].info.episodeTitle, QStringLiteral("第9回"));
    ASSERT_FALSE(late.missed[0].tries.empty());
    EXPECT_EQ(late.missed[0].tries.back().reason, QStringLiteral("not running"));
    EXPECT_FALSE(late.missed[0].tries.back().counted);
    EXPECT_EQ(entryTitled(QStringLiteral("第9回"))->missedAt, now);
}

TEST_F(RunRecordTest, TheMachineIsKeptAwakeWhileRecordingsRunAndOnlyThen) {
    follow({QStringLiteral("英会話")});
    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {episode("第10回", "2026-12-14")}}});
    std::atomic_int taken{0};
    std::atomic_int held{0};
    RecorderSetup s = clocked();
    s.keepAwake = [&] {
        ++taken;
        ++held;
        return std::shared_ptr<void>(nullptr, [&](void*) { --held; });
    };
    class HeldWhileRecording : public EventLog {
    public:
        explicit HeldWhileRecording(std::atomic_int& held) : held_(held) {}
        void recordingStarted(int slot, const CatalogueEpisode& episode) override {
            heldAtStart = held_.load();
            EventLog::recordingStarted(slot, episode);
        }
        int heldAtStart = -1;

    private:
        std::atomic_int& held_;
    };
    HeldWhileRecording log(held);
    CatalogueSession feeds = session();
    const RunReport report = Recorder(s, feeds, log).watch({musicDir(), 1, false});
    EXPECT_EQ(report.recordings.recorded, 1);
    EXPECT_EQ(log.heldAtStart, 1);
    EXPECT_EQ(taken.load(), 1);
    EXPECT_EQ(held.load(), 0);

    // Nothing to record: the machine may sleep.
    Recorder(s, feeds, log).watch({musicDir(), 1, false});
    EXPECT_EQ(taken.load(), 1);
}

}  // namespace
}  // namespace soramado::test
