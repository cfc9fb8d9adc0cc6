// One unattended run as every front end starts it: the loopback catalogue, real ffmpeg recording
// the stream served from 127.0.0.1, real ffprobe checking it, the library in a temporary home,
// and what the run tells through its events and its report.
#include "LoopbackHls.h"
#include "RecorderFixture.h"
#include "TestFiles.h"
#include "feed/FeedRequestError.h"
#include "library/Library.h"
#include "library/WatchLock.h"
#include "recorder/Recorder.h"
#include "recorder/RecorderError.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <gmock/gmock.h>

#include <atomic>
#include <functional>
#include <future>

namespace soramado::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace std::chrono_literals;

const QString kEikaiwa10 = QStringLiteral("ラジオ英会話 第10回");
const QString kEikaiwa9 = QStringLiteral("ラジオ英会話 第9回");

class WatchRunTest : public RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        follow({QStringLiteral("英会話"), QStringLiteral("Jazz")});
    }

    std::vector<FakeSeries> baseSeries() const {
        return {
            {"ラジオ英会話",
             "SITE1",
             "01",
             {episode(kEikaiwa10.toStdString(), "2026-12-14"), episode(kEikaiwa9.toStdString(), "2026-12-07")}},
            {"まいにち中国語", "SITE2", "01", {episode("まいにち中国語 第3回", "2026-12-11")}},
            {"Jazz: Late/Night", "SITE3", "01", {episode("Jazz Night 1", "2026-12-12")}},
        };
    }

    RunReport watch(EventLog& log, const WatchRequest& request, const RecorderSetup& with) {
        CatalogueSession feeds = session();
        return Recorder(with, feeds, log).watch(request);
    }
    RunReport watch(EventLog& log, bool dryRun = false) { return watch(log, {musicDir(), 1, dryRun}, setup()); }

    static std::vector<std::string> titles(const std::vector<CatalogueEpisode>& episodes) {
        std::vector<std::string> shown;
        for (const CatalogueEpisode& episode : episodes) shown.push_back(episode.info.episodeTitle.toStdString());
        return shown;
    }

    int recordingsInMusic() const {
        int count = 0;
        QDirIterator it(musicDir(), {QStringLiteral("*.m4a")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) count += !it.next().isEmpty();
        return count;
    }
};

TEST_F(WatchRunTest, RecordsEachDueEpisodeOnceOldestFirstAndSaysSoOnTheRecordingsThreads) {
    catalogue->setSeries(baseSeries());
    EventLog log;
    const RunReport first = watch(log);
    EXPECT_EQ(first.keywords, 2);
    EXPECT_TRUE(first.catalogueRead);
    EXPECT_EQ(first.series.size(), 2u);
    EXPECT_THAT(titles(first.wanted), ElementsAre("ラジオ英会話 第9回", "Jazz Night 1", "ラジオ英会話 第10回"));
    EXPECT_EQ(first.recordings.recorded, 3);
    EXPECT_EQ(first.recordings.failed, 0);
    EXPECT_FALSE(first.recordings.stopped);
    EXPECT_THAT(log.lines(), ElementsAre("started 0: ラジオ英会話 第9回", "recorded 0: ラジオ英会話 第9回",
                                         "started 0: Jazz Night 1", "recorded 0: Jazz Night 1",
                                         "started 0: ラジオ英会話 第10回", "recorded 0: ラジオ英会話 第10回"));
    for (const std::thread::id thread : log.recordingThreads()) EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_EQ(recordingsInMusic(), 3);

    const std::optional<EpisodeEntry> entry = entryTitled(kEikaiwa10);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->state, EpisodeState::Recorded);
    EXPECT_EQ(entry->attempts, 1);
    EXPECT_EQ(entry->file, musicDir() + "/ラジオ英会話/ラジオ英会話 第10回 (2026-12-14).m4a");

    EventLog again;
    const RunReport second = watch(again);
    EXPECT_TRUE(second.wanted.empty());
    EXPECT_EQ(second.recordings.recorded, 0);
    EXPECT_TRUE(again.lines().empty());
    EXPECT_EQ(recordingsInMusic(), 3);
}

TEST_F(WatchRunTest, ASeriesThatCannotBeReadIsReportedWithItsAddressAndTheOthersGoOn) {
    catalogue->setSeries(baseSeries());
    catalogue->setApiFault(
        [](const std::string& target) { return target.find("site_id=SITE3") != std::string::npos ? 500 : 0; });
    EventLog log;
    const RunReport report = watch(log, true);
    ASSERT_EQ(report.seriesFailures.size(), 1u);
    const SeriesFailure& failure = report.seriesFailures[0];
    EXPECT_EQ(failure.series.title, "Jazz: Late/Night");
    EXPECT_EQ(failure.error.kind(), RecorderErrorKind::CatalogueUnreadable);
    EXPECT_EQ(failure.error.url(), session().seriesUrl(QStringLiteral("SITE3"), QStringLiteral("01")));
    EXPECT_THROW(std::rethrow_exception(failure.error.cause()), FeedRequestError);
    EXPECT_THAT(log.lines(), ElementsAre("series unreadable: Jazz: Late/Night"));
    EXPECT_THAT(titles(report.wanted), ElementsAre("ラジオ英会話 第9回", "ラジオ英会話 第10回"));
    // A dry run writes nothing.
    EXPECT_FALSE(entryTitled(kEikaiwa9));
}

TEST_F(WatchRunTest, ASubscriptionLineThatCannotBeUsedIsNamedAndTheOthersAreFollowed) {
    catalogue->setSeries(baseSeries());
    writeBytes(subscriptionsPath(), "英会話\n\n(unclosed\nJazz\n");
    EventLog log;
    const RunReport report = watch(log, true);
    EXPECT_EQ(report.keywords, 2);
    ASSERT_EQ(report.badSubscriptions.size(), 1u);
    EXPECT_EQ(report.badSubscriptions[0].line, 3);
    EXPECT_EQ(report.badSubscriptions[0].keyword, "(unclosed");
    EXPECT_EQ(report.badSubscriptions[0].error.offset(), 9);
    EXPECT_THAT(log.lines(), ElementsAre("passed over line 3: (unclosed"));
    EXPECT_EQ(report.wanted.size(), 3u);
}

TEST_F(WatchRunTest, FailuresThatEndARunComeTypedAndSpendNoTry) {
    catalogue->setSeries(baseSeries());
    QTemporaryDir scratch;
    const QString plainFile = scratch.filePath("not-a-folder");
    writeBytes(plainFile, "");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(libraryPath()).path()));
    WatchLock otherRun(WatchLock::besideLibrary(libraryPath()));

    struct Case {
        const char* name;
        std::function<void(RecorderSetup&, WatchRequest&)> arrange;
        RecorderErrorKind kind;
        QString inMessage;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"LockKeptPastTheWait",
         [&](RecorderSetup& s, WatchRequest&) {
             ASSERT_TRUE(otherRun.tryAcquire());
             s.lockWait = 200ms;
         },
         RecorderErrorKind::LockBusy,
         otherRun.path(),
         {"waiting for the lock"}},
        {"NoFfmpeg",
         [](RecorderSetup& s, WatchRequest&) { s.tools.ffmpegPath.clear(); },
         RecorderErrorKind::NoFfmpeg,
         "",
         {}},
        {"TargetUnderAFile",
         [&](RecorderSetup&, WatchRequest& r) { r.into = plainFile + "/radio"; },
         RecorderErrorKind::TargetUnusable,
         "cannot create the folder",
         {}},
        {"NewArrivalsUnreadable",
         [](RecorderSetup&, WatchRequest&) {
             catalogue->setApiFault(
                 [](const std::string& target) { return target.ends_with("new_arrivals") ? 500 : 0; });
         },
         RecorderErrorKind::CatalogueUnreadable,
         "new_arrivals",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderSetup s = setup();
        WatchRequest request{musicDir(), 1, false};
        c.arrange(s, request);
        EventLog log;
        try {
            watch(log, request, s);
            ADD_FAILURE() << "the run went on";
        } catch (const RecorderError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_THAT(error.message().toStdString(), HasSubstr(c.inMessage.toStdString()));
            if (c.kind == RecorderErrorKind::CatalogueUnreadable) {
                EXPECT_EQ(error.url(), session().newArrivalsUrl());
                EXPECT_THROW(std::rethrow_exception(error.cause()), FeedRequestError);
            }
        }
        EXPECT_EQ(log.lines(), c.events);
        otherRun.release();
        catalogue->setApiFault({});
    }
    for (const EpisodeEntry& entry : Library::open(libraryPath()).entries()) EXPECT_EQ(entry.attempts, 0);
    EXPECT_EQ(recordingsInMusic(), 0);
}

TEST_F(WatchRunTest, AStopFromAnotherThreadEndsTheRunWithNothingKeptAndNoTrySpent) {
    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {episode(kEikaiwa10.toStdString(), "2026-12-14")}}});
    catalogue->setSegmentDelay(1500ms);
    std::atomic_bool stop{false};
    EventLog log;
    // As the window runs it: on a worker thread, stopped from its own.
    auto run = std::async(std::launch::async, [&] {
        CatalogueSession feeds = session();
        return Recorder(setup(), feeds, log, &stop).watch({musicDir(), 1, false});
    });
    EXPECT_TRUE(test::waitFor([&] { return !log.lines().empty(); }, 30s)) << "no recording started";
    stop.store(true);
    ASSERT_EQ(run.wait_for(30s), std::future_status::ready) << "the stop was not heard";
    const RunReport report = run.get();
    EXPECT_TRUE(report.recordings.stopped);
    EXPECT_EQ(report.recordings.recorded, 0);
    EXPECT_EQ(report.recordings.failed, 0);
    EXPECT_THAT(log.lines(), ElementsAre("started 0: ラジオ英会話 第10回", "stopped 0: ラジオ英会話 第10回"));
    EXPECT_EQ(recordingsInMusic(), 0);
    const std::optional<EpisodeEntry> entry = entryTitled(kEikaiwa10);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->state, EpisodeState::Pending);
    EXPECT_EQ(entry->attempts, 0);
}

TEST_F(WatchRunTest, AnEpisodeThatLeavesUnrecordedIsMissedWithEveryTry) {
    catalogue->setSeries(
        {{"ラジオ英会話", "SITE1", "01", {episode(kEikaiwa10.toStdString(), "2026-12-14", "gone/stream.m3u8")}}});
    RecorderSetup s = setup();
    s.library.clock = [] { return QDateTime::fromString(QStringLiteral("2026-12-15T00:00:00Z"), Qt::ISODate); };
    EventLog failing;
    const RunReport tried = watch(failing, {musicDir(), 1, false}, s);
    EXPECT_EQ(tried.recordings.failed, 1);
    EXPECT_THAT(failing.lines(),
                ElementsAre("started 0: ラジオ英会話 第10回", "failed 0: ラジオ英会話 第10回 (the episode's)"));

    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {episode(kEikaiwa9.toStdString(), "2026-12-07")}}});
    EventLog noticing;
    const RunReport noticed = watch(noticing, {musicDir(), 1, true}, s);
    EXPECT_TRUE(noticed.missed.empty()) << "a dry run marks nothing";
    const RunReport missed = watch(noticing, {musicDir(), 1, false}, s);
    ASSERT_EQ(missed.missed.size(), 1u);
    EXPECT_EQ(missed.missed[0].info.episodeTitle, kEikaiwa10);
    ASSERT_EQ(missed.missed[0].tries.size(), 1u);
    EXPECT_THAT(missed.missed[0].tries[0].reason.toStdString(), HasSubstr("404"));
    EXPECT_EQ(noticing.lines()[0], "missed: ラジオ英会話 第10回, 1 tries");
    EXPECT_EQ(entryTitled(kEikaiwa10)->state, EpisodeState::Missed);
}

}  // namespace
}  // namespace soramado::test
