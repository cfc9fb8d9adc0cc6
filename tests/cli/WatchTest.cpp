// watch and record end to end: the loopback catalogue, real ffmpeg recording the stream served
// from 127.0.0.1, real ffprobe checking it, and the library in a temporary home.
#include "CliFixture.h"
#include "FakeNotificationService.h"
#include "HolderProcess.h"
#include "LibraryTesting.h"
#include "LoopbackHls.h"
#include "PrivateBus.h"
#include "library/WatchLock.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>

#include <future>
#include <set>

namespace soramado::test {
namespace {

using ::testing::HasSubstr;
using namespace std::chrono_literals;

// Titles shared by several tests; their files are named "title (air day).m4a".
const std::string kEikaiwa10 = "ラジオ英会話 第10回";
const std::string kEikaiwa9 = "ラジオ英会話 第9回";

// A stand-in for a tool that a test lets go on at the moment it chooses: it says that it started,
// waits (30 s at most) to be let go, then runs `then`, a line of shell.
class GatedTool {
public:
    // Writes a shell script that touches "started", polls for "go" every 0.1 s up to 300 times (30
    // s), then runs `then`; it throws when the script cannot be written.
    GatedTool(const QString& name, const QString& then) : path_(dir_.filePath(name)) {
        QFile script(path_);
        if (!script.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write " + path_.toStdString());
        script.write(("#!/bin/sh\ntouch '" + started() + "'\ni=0\nwhile [ ! -e '" + go() +
                      "' ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done\n" + then + "\n")
                         .toUtf8());
        script.close();
        // Owner execute permission lets the runs under test start the script in place of the tool.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString& path() const { return path_; }
    // Waits up to 30 s for the script to show that it started.
    bool waitStarted() const {
        return test::waitFor([&] { return QFile::exists(started()); }, 30s);
    }
    // Creating the "go" file ends the script's wait; the file is closed when the temporary QFile
    // is destroyed at the end of the statement.
    void letGo() const { QFile(go()).open(QIODevice::WriteOnly); }

private:
    QString started() const { return dir_.filePath("started"); }
    QString go() const { return dir_.filePath("go"); }

    // dir_ is declared before path_, so it is built first and path_'s initializer can use its
    // path; both the script and its markers go when the object is destroyed.
    QTemporaryDir dir_;
    QString path_;
};

class WatchTest : public CliFixture {
protected:
    // Every test subscribes to two keywords, 英会話 and Jazz.
    void SetUp() override {
        CliFixture::SetUp();
        ASSERT_EQ(cli({"subscribe", "英会話"}).code, 0);
        ASSERT_EQ(cli({"subscribe", "Jazz"}).code, 0);
    }

    // Three series; the first test's file set shows that まいにち中国語, matching neither keyword, is
    // never recorded, and that the colon and slash in "Jazz: Late/Night" become underscores in its
    // folder name.
    std::vector<FakeSeries> baseSeries() const {
        return {
            {"ラジオ英会話", "SITE1", "01", {episode(kEikaiwa10, "2026-12-14"), episode(kEikaiwa9, "2026-12-07")}},
            {"まいにち中国語", "SITE2", "01", {episode("まいにち中国語 第3回", "2026-12-11")}},
            {"Jazz: Late/Night", "SITE3", "01", {episode("Jazz Night 1", "2026-12-12")}},
        };
    }

    // Every file under the music folder, relative to it.
    std::set<std::string> filesInMusic() const {
        std::set<std::string> files;
        // Hidden includes dot-named temporary files, so recordings in progress are listed too.
        QDirIterator it(musicDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) files.insert(QDir(musicDir()).relativeFilePath(it.next()).toStdString());
        return files;
    }

    // history --json, with --failed when failedOnly is set; a non-zero exit fails the test and the
    // parsed array is returned anyway.
    QJsonArray historyJson(bool failedOnly = false) const {
        std::vector<std::string> args{"history", "--json"};
        if (failedOnly) args.emplace_back("--failed");
        const CliResult result = cli(args);
        EXPECT_EQ(result.code, 0) << result.err;
        return QJsonDocument::fromJson(QByteArray::fromStdString(result.out)).array();
    }

    // Returns the first entry with the given title; when there is none, it records a failure and
    // returns an empty object.
    static QJsonObject entryFor(const QJsonArray& entries, const std::string& title) {
        for (const auto& value : entries)
            if (value.toObject()["title"].toString().toStdString() == title) return value.toObject();
        ADD_FAILURE() << "no history entry for " << title;
        return {};
    }

    // The tags ffprobe reads from a recording.
    static QJsonObject tagsOf(const QString& file) {
        QProcess probe;
        probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "format_tags", "-of", "json", file});
        // An empty object when ffprobe does not end within 30 s.
        if (!probe.waitForFinished(30000)) return {};
        return QJsonDocument::fromJson(probe.readAllStandardOutput())["format"]["tags"].toObject();
    }

    // A run told to stop: code 4, nothing kept, the episode due again with no try counted.
    void expectStoppedWithoutATry(std::future<CliResult>& run, const std::string& title) const {
        // The stopped run must end within 60 s; the checks after it read the music folder and the
        // library.
        ASSERT_EQ(run.wait_for(60s), std::future_status::ready);
        const CliResult stopped = run.get();
        EXPECT_EQ(stopped.code, 4);
        EXPECT_THAT(stopped.err, HasSubstr("stopped"));
        EXPECT_TRUE(filesInMusic().empty());
        const QJsonObject entry = entryFor(historyJson(), title);
        EXPECT_EQ(entry["state"].toString(), "pending");
        EXPECT_EQ(entry["attempts"].toInt(), 0);
    }

    // A watch run that finds the recording of kEikaiwa10, the only file, and records nothing.
    void expectAWatchFindsTheRecording() const {
        // Used after the library was lost or blocked: the watch must match the existing file by
        // its tag and note it instead of recording again.
        const CliResult next = cli({"watch"});
        EXPECT_EQ(next.code, 0) << next.err;
        EXPECT_EQ(next.out, "nothing new to record\n");
        EXPECT_EQ(filesInMusic(), (std::set<std::string>{"ラジオ英会話/ラジオ英会話 第10回 (2026-12-14).m4a"}));
        const QJsonObject entry = entryFor(historyJson(), kEikaiwa10);
        EXPECT_EQ(entry["state"].toString(), "recorded");
        EXPECT_EQ(entry["file"].toString(), musicDir() + "/ラジオ英会話/ラジオ英会話 第10回 (2026-12-14).m4a");
    }

    // The library lost, as when it is moved aside: the next run starts a new one.
    void moveLibraryAside() const {
        // The library is renamed and its -wal and -shm files removed, so nothing of the old
        // database stays beside the path.
        ASSERT_TRUE(QFile::rename(libraryPath(), libraryPath() + ".damaged"));
        QFile::remove(libraryPath() + "-wal");
        QFile::remove(libraryPath() + "-shm");
    }

    // Counts series requests in the catalogue's whole log; callers take a count before and use the
    // difference.
    int seriesRequests() const {
        int count = 0;
        for (const auto& target : catalogue->apiTargets())
            count += target.find("/ondemand/series?") != std::string::npos;
        return count;
    }
    // Counts new-arrivals requests in the same way.
    int newArrivalsRequests() const {
        int count = 0;
        for (const auto& target : catalogue->apiTargets()) count += target.ends_with("/corners/new_arrivals");
        return count;
    }
};

TEST_F(WatchTest, RecordsNewEpisodesOnceAndPicksUpAnAddedOne) {
    catalogue->setSeries(baseSeries());
    // Counts taken before the run, so requests made in SetUp are left out.
    const int seriesBefore = seriesRequests();
    const int arrivalsBefore = newArrivalsRequests();

    const CliResult first = cli({"watch"});
    ASSERT_EQ(first.code, 0) << first.err;
    // Both 英会話 episodes and the Jazz episode are recorded; まいにち中国語 matches no keyword.
    EXPECT_EQ(filesInMusic(), (std::set<std::string>{"ラジオ英会話/ラジオ英会話 第10回 (2026-12-14).m4a",
                                                     "ラジオ英会話/ラジオ英会話 第9回 (2026-12-07).m4a",
                                                     "Jazz_ Late_Night/Jazz Night 1 (2026-12-12).m4a"}));
    // One new-arrivals request and two series requests for the whole run.
    EXPECT_EQ(newArrivalsRequests() - arrivalsBefore, 1);
    EXPECT_EQ(seriesRequests() - seriesBefore, 2);
    const QJsonObject tags = tagsOf(musicDir() + "/ラジオ英会話/ラジオ英会話 第10回 (2026-12-14).m4a");
    EXPECT_EQ(tags["title"].toString().toStdString(), kEikaiwa10);
    EXPECT_EQ(tags["album"].toString(), "ラジオ英会話");
    // The date tag is the air day alone, without the "放送" of the air date.
    EXPECT_EQ(tags["date"].toString(), "2026-12-14");

    const CliResult second = cli({"watch"});
    EXPECT_EQ(second.code, 0) << second.err;
    // A second run finds everything recorded and starts nothing.
    EXPECT_EQ(second.out, "nothing new to record\n");
    EXPECT_EQ(filesInMusic().size(), 3u);

    auto series = baseSeries();
    // The new episode goes first in the series, as the catalogue lists the newest first.
    series[0].episodes.insert(series[0].episodes.begin(), episode("ラジオ英会話 第11回", "2026-12-21"));
    catalogue->setSeries(series);
    const CliResult third = cli({"watch", "--quiet"});
    EXPECT_EQ(third.code, 0) << third.err;
    // --quiet leaves stdout empty even when something is recorded.
    EXPECT_EQ(third.out, "");
    EXPECT_EQ(filesInMusic().size(), 4u);
    EXPECT_TRUE(filesInMusic().count("ラジオ英会話/ラジオ英会話 第11回 (2026-12-21).m4a"));

    const QJsonArray history = historyJson();
    // Four entries: the three first recordings and the added one; the unfollowed series has none.
    ASSERT_EQ(history.size(), 4);
    const QJsonObject entry = entryFor(history, kEikaiwa10);
    EXPECT_EQ(entry["state"].toString(), "recorded");
    EXPECT_EQ(entry["attempts"].toInt(), 1);
    EXPECT_EQ(entry["file"].toString(), musicDir() + "/ラジオ英会話/ラジオ英会話 第10回 (2026-12-14).m4a");
    EXPECT_NEAR(entry["seconds"].toDouble(), 6.0, 0.3);
    // Bytes over 10000 shows an actual stream was written, not an empty file.
    EXPECT_GT(entry["bytes"].toDouble(), 10000);
}

TEST_F(WatchTest, ALowDiskIsSaidOnceAndKeepingDeletesOnlyWhatFallsOutside) {
    // Subscribing again to a keyword already followed changes how many it keeps and says so.
    const CliResult kept = cli({"subscribe", "英会話", "--keep", "1"});
    EXPECT_EQ(kept.code, 0) << kept.err;
    EXPECT_EQ(kept.out, "already subscribed: 英会話\nkeeps: the newest episode\n");
    // 0 lies outside 1 to 36500, so the option is refused with exit code 2.
    const CliResult wrong = cli({"subscribe", "英会話", "--keep-days", "0"});
    EXPECT_EQ(wrong.code, 2);
    EXPECT_EQ(wrong.err, "soramado-cli: --keep-days takes a number from 1 to 36500, or all; not \"0\"\n");
    catalogue->setSeries(baseSeries());

    CliSetup full = settings();
    // A floor of 2^60 bytes, which no disk meets; the message shows it as 2^60 / 2^30 =
    // 1073741824.0 GiB.
    full.minFreeBytes = qint64{1} << 60;
    const CliResult low = cliWith(full, {"watch", "--quiet"});
    EXPECT_EQ(low.code, 4);
    EXPECT_THAT(low.err, ::testing::StartsWith("soramado-cli: disk low: " + musicDir().toStdString() + " has "));
    EXPECT_THAT(low.err, HasSubstr(" free; a recording of up to 0.1 MiB would leave less than min-free, "
                                   "1073741824.0 GiB; what is due stays due for the next run\n"));
    // Searching again from just after the first "disk low" must find nothing: the message appears
    // once.
    EXPECT_EQ(low.err.find("disk low", low.err.find("disk low") + 1), std::string::npos) << "said once";
    EXPECT_TRUE(filesInMusic().empty());
    // A run stopped by low disk spends no try on what stays due.
    EXPECT_EQ(entryFor(historyJson(), kEikaiwa9)["attempts"].toInt(), 0);

    const CliResult recorded = cli({"watch", "--quiet"});
    EXPECT_EQ(recorded.code, 0) << recorded.err;
    // With --keep 1, only the newest 英会話 episode, 第10回, remains beside the Jazz one.
    EXPECT_EQ(filesInMusic(), (std::set<std::string>{"ラジオ英会話/ラジオ英会話 第10回 (2026-12-14).m4a",
                                                     "Jazz_ Late_Night/Jazz Night 1 (2026-12-12).m4a"}));
    // The older 英会話 episode is noted as removed rather than missing.
    EXPECT_EQ(entryFor(historyJson(), kEikaiwa9)["state"].toString(), "removed");
    // The removed episode is not recorded again.
    EXPECT_EQ(cli({"watch"}).out, "nothing new to record\n");
}

TEST_F(WatchTest, AStreamShorterThanItsSlotIsKeptAndTheHistorySaysByHowMuch) {
    FakeEpisode cut = episode("Jazz Night 2", "2026-12-13");
    // The broadcast took 10 s; the on-demand stream has 6.
    cut.contentsId = "[radio]vod;cut;r1;2026-12-13T06:00:00+09:00_2026-12-13T06:00:10+09:00";
    catalogue->setSeries({{"Jazz: Late/Night", "SITE3", "01", {episode("Jazz Night 1", "2026-12-12"), cut}}});
    const CliResult run = cli({"watch"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(filesInMusic().size(), 2u);

    const QJsonArray history = historyJson();
    const QJsonObject cutEntry = entryFor(history, "Jazz Night 2");
    EXPECT_EQ(cutEntry["state"].toString(), "recorded");
    EXPECT_NEAR(cutEntry["stream_seconds"].toDouble(), 6.0, 0.3);
    EXPECT_EQ(cutEntry["slot_seconds"].toDouble(), 10.0);
    // Jazz Night 1's id spans 06:00:00 to 06:00:06, so its slot equals its stream.
    EXPECT_EQ(entryFor(history, "Jazz Night 1")["slot_seconds"].toDouble(), 6.0);

    const std::string lines = cli({"history"}).out;
    EXPECT_THAT(lines, HasSubstr("\tJazz Night 2\t1 try\t"));
    EXPECT_THAT(lines, HasSubstr(", stream 60 % of the broadcast slot\t"));
    // The first and last "stream" are at the same place, so the word appears once, for the cut
    // episode only.
    EXPECT_EQ(lines.find("stream"), lines.rfind("stream")) << "only the cut episode says so:\n" << lines;
}

TEST_F(WatchTest, DryRunListsOldestFirstWithoutRecordingOrNoting) {
    catalogue->setSeries(baseSeries());
    // --into names a folder never created; the lines come oldest first across both series, by air
    // day 12-07, 12-12, 12-14.
    const CliResult result = cli({"watch", "--dry-run", "--into", "/srv/radio"});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out,
              "would record: /srv/radio/ラジオ英会話/ラジオ英会話 第9回 (2026-12-07).m4a\n"
              "would record: /srv/radio/Jazz_ Late_Night/Jazz Night 1 (2026-12-12).m4a\n"
              "would record: /srv/radio/ラジオ英会話/ラジオ英会話 第10回 (2026-12-14).m4a\n");
    // A dry run notes nothing in the library and writes no file.
    EXPECT_TRUE(historyJson().isEmpty());
    EXPECT_TRUE(filesInMusic().empty());
}

TEST_F(WatchTest, DryRunJsonListsTheEpisodesWithTheirFiles) {
    // Only the Jazz series, so exactly one row is expected.
    catalogue->setSeries({baseSeries()[2]});
    const CliResult result = cli({"watch", "--dry-run", "--json", "--into", "/srv/radio"});
    EXPECT_EQ(result.code, 0) << result.err;
    const QJsonArray rows = QJsonDocument::fromJson(QByteArray::fromStdString(result.out)).array();
    ASSERT_EQ(rows.size(), 1) << result.out;
    // The whole object is compared, so any added or missing key fails.
    EXPECT_EQ(
        rows[0].toObject(),
        (QJsonObject{{"series_title", "Jazz: Late/Night"},
                     {"site_id", "SITE3"},
                     {"corner_site_id", "01"},
                     {"title", "Jazz Night 1"},
                     {"air_date", "2026-12-12 放送"},
                     {"air_day", "2026-12-12"},
                     {"duration", "0:00:06"},
                     {"duration_seconds", 6},
                     {"episode_id", "[radio]vod;Jazz Night 1;r1;2026-12-12T06:00:00+09:00_2026-12-12T06:00:06+09:00"},
                     {"stream_url", QString::fromStdString(catalogue->streamUrl("stream.m3u8"))},
                     {"file", "/srv/radio/Jazz_ Late_Night/Jazz Night 1 (2026-12-12).m4a"}}));
    EXPECT_TRUE(historyJson().isEmpty());
    // --json without --dry-run is a usage error, code 2.
    EXPECT_EQ(cli({"watch", "--json"}).code, 2);
}

TEST_F(WatchTest, AFailingEpisodeWaitsLongerEachTimeAndIsMissedWhenItLeaves) {
    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {episode(kEikaiwa10, "2026-12-14", "gone/stream.m3u8")}}});
    // Run by run: its time, whether the episode is tried, and the tries counted after it.
    struct Run {
        const char* at;
        bool tried;
        int tries;
    };
    // Tries at 00:00 and 00:10 come back to back; then a try needs 6 h, then 12 h, then 24 h since
    // the last, so 06:09 and 18:09 are one minute early and not tried.
    const Run runs[] = {
        {"2026-12-15T00:00:00Z", true, 1},   // first try
        {"2026-12-15T00:10:00Z", true, 2},   // the next run tries again
        {"2026-12-15T06:09:00Z", false, 2},  // then no sooner than 6 h after the last try
        {"2026-12-15T06:10:00Z", true, 3},  {"2026-12-15T18:09:00Z", false, 3},  // 12 h
        {"2026-12-15T18:10:00Z", true, 4},  {"2026-12-16T18:10:00Z", true, 5},   // 24 h, and no last try
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.at);
        auto s = settings();
        s.fixedNow = QDateTime::fromString(run.at, Qt::ISODate);
        const CliResult result = cliWith(s, {"watch"});
        // A run that tries the episode exits 4; one that waits exits 0 and says nothing is new.
        EXPECT_EQ(result.code, run.tried ? 4 : 0) << result.err;
        if (run.tried) EXPECT_THAT(result.err, HasSubstr(kEikaiwa10));
        else EXPECT_EQ(result.out, "nothing new to record\n");
        const QJsonObject entry = entryFor(historyJson(), kEikaiwa10);
        EXPECT_EQ(entry["attempts"].toInt(), run.tries);
        // The entry stays failed through every run, only its count of tries growing.
        EXPECT_EQ(entry["state"].toString(), "failed");
    }
    EXPECT_TRUE(filesInMusic().empty());

    // It leaves the catalogue: the run that notices, the timer's next, says so and fails.
    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {episode(kEikaiwa9, "2026-12-07")}}});
    // Past the last try, with the episode no longer offered.
    auto next = settings();
    next.fixedNow = QDateTime::fromString("2026-12-17T00:10:00Z", Qt::ISODate);
    const CliResult noticed = cliWith(next, {"watch"});
    EXPECT_EQ(noticed.code, 4);
    EXPECT_THAT(noticed.err, HasSubstr("missed, it left the catalogue unrecorded: ラジオ英会話 / " + kEikaiwa10 +
                                       " (tried 5 times: "));
    const QJsonArray missed = [&] {
        const CliResult result = cli({"history", "--missed", "--json"});
        return QJsonDocument::fromJson(QByteArray::fromStdString(result.out)).array();
    }();
    ASSERT_EQ(missed.size(), 1);
    EXPECT_EQ(missed[0].toObject()["state"].toString(), "missed");
    // The tries array holds one item for each of the five tries.
    EXPECT_EQ(missed[0].toObject()["tries"].toArray().size(), 5);
    EXPECT_THAT(cli({"history", "--missed"}).out, HasSubstr("missed\t"));
    // Noticed once: the next run is about what is on offer now.
    next.fixedNow = next.fixedNow.addSecs(6 * 3600);
    // Six hours on, the miss is not reported again and the run exits 0.
    EXPECT_EQ(cliWith(next, {"watch"}).code, 0);
}

TEST_F(WatchTest, MissedEpisodesAreAnnouncedToTheDesktop) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << bus.error().toStdString();
    // The service advertises body-markup, so the body is sent as markup and &, < and > become
    // entities, as index 4 shows.
    FakeNotificationService service(bus.address(), {"body", "body-markup"});
    ASSERT_TRUE(service.registered);
    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {episode("A & <B>", "2026-12-14", "gone/stream.m3u8")}}});
    // The first run fails on the stream, making the episode known; the empty series then makes it
    // leave the catalogue.
    ASSERT_EQ(cli({"watch"}).code, 4);
    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {}}});

    CliSetup onTheBus = settings();
    onTheBus.sessionBus = bus.address();
    auto run = std::async(std::launch::async, [&] { return cliWith(onTheBus, {"watch"}); });
    // The service answers on this thread.
    const bool ended = QTest::qWaitFor([&] { return run.wait_for(0s) == std::future_status::ready; }, 60000);
    ASSERT_TRUE(ended);
    // The run that notices the miss exits 4 and sends exactly one notice.
    EXPECT_EQ(run.get().code, 4);
    ASSERT_EQ(service.notifyCalls.size(), 1);
    const QVariantList args = service.notifyCalls.first().arguments();
    ASSERT_EQ(args.size(), 8);
    EXPECT_EQ(args[3].toString(), "An episode was missed");
    EXPECT_EQ(args[4].toString(), "ラジオ英会話 / A &amp; &lt;B&gt;");
}

TEST_F(WatchTest, ARunWhoseEveryStreamFailsAlikeCountsNoTry) {
    catalogue->setSeries(baseSeries());
    // Every stream answers 404 alike.
    catalogue->setStreamFault([](const std::string&) { return 404; });
    const CliResult outage = cli({"watch"});
    EXPECT_EQ(outage.code, 4);
    // Failures all the same are taken as a fault of the run: no try is counted and every entry
    // stays pending.
    EXPECT_THAT(outage.err, HasSubstr("every recording of this run failed the same way"));
    for (const auto& value : historyJson()) {
        EXPECT_EQ(value.toObject()["attempts"].toInt(), 0);
        EXPECT_EQ(value.toObject()["state"].toString(), "pending");
    }

    // An empty function clears the fault, and the next run records all three.
    catalogue->setStreamFault({});
    EXPECT_EQ(cli({"watch"}).code, 0);
    EXPECT_EQ(filesInMusic().size(), 3u);
}

TEST_F(WatchTest, AnEpisodeListedByTwoFollowedSeriesIsRecordedOnceWithOneTry) {
    const FakeEpisode shared = episode("英会話とJazz", "2026-12-13");
    // The same episode, with one id, in two followed series; two jobs could pick it up twice.
    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {shared}}, {"Jazz Club", "SITE3", "01", {shared}}});
    const CliResult result = cli({"watch", "--jobs", "2"});
    EXPECT_EQ(result.code, 0) << result.err;
    // One file, in the folder of the first series that lists it, and one entry with one try.
    EXPECT_EQ(filesInMusic(), (std::set<std::string>{"ラジオ英会話/英会話とJazz (2026-12-13).m4a"}));
    const QJsonArray history = historyJson();
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].toObject()["attempts"].toInt(), 1);
}

TEST_F(WatchTest, ASeriesThatCannotBeReadIsNamedAndTheOthersAreRecorded) {
    catalogue->setSeries(baseSeries());
    // Series requests naming SITE3 get a 500; every other request gets 0, no fault.
    catalogue->setApiFault(
        [](const std::string& target) { return target.find("site_id=SITE3") != std::string::npos ? 500 : 0; });
    const CliResult result = cli({"watch"});
    // Exit code 3 names the unread series, and the other episodes are still recorded.
    EXPECT_EQ(result.code, 3);
    EXPECT_THAT(result.err, HasSubstr("Jazz: Late/Night: "));
    EXPECT_EQ(filesInMusic(), (std::set<std::string>{"ラジオ英会話/ラジオ英会話 第10回 (2026-12-14).m4a",
                                                     "ラジオ英会話/ラジオ英会話 第9回 (2026-12-07).m4a"}));
}

TEST_F(WatchTest, ABadSubscriptionLineIsNamedAndTheOthersAreWatched) {
    catalogue->setSeries(baseSeries());
    QFile file(subscriptionsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("英会話\n\n(unclosed\nJazz\n");
    file.close();
    const CliResult result = cli({"watch"});
    EXPECT_EQ(result.code, 2);
    EXPECT_THAT(result.err, HasSubstr(subscriptionsPath().toStdString() + ", line 3: "));
    EXPECT_THAT(result.err, HasSubstr("this subscription is passed over"));
    // The other keywords are still watched: all three matching episodes are recorded, though the
    // run exits 2.
    EXPECT_EQ(filesInMusic().size(), 3u);
}

TEST_F(WatchTest, WatchWithThreeJobsRecordsThreeAtTheSameTime) {
    catalogue->setSeries(
        {{"ラジオ英会話",
          "SITE1",
          "01",
          {episode("A", "2026-12-14", "ep/a/stream.m3u8"), episode("B", "2026-12-13", "ep/b/stream.m3u8"),
           episode("C", "2026-12-12", "ep/c/stream.m3u8")}}});
    // 700 ms per segment makes each recording last long enough for the three to overlap.
    catalogue->setSegmentDelay(700ms);
    auto run = std::async(std::launch::async, [&] { return cli({"watch", "--jobs", "3", "--quiet"}); });
    const bool threeAtOnce = test::waitFor(
        [&] {
            // Each recording in progress holds a temporary file or folder of its own.
            int inProgress = 0;
            QDirIterator it(musicDir(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString name = it.next().section(u'/', -1);
                // Counts names holding .part- or starting .soramado-recording-, each taken as one
                // recording in progress.
                inProgress += name.contains(".part-") || name.startsWith(".soramado-recording-");
            }
            return inProgress >= 3;
        },
        30s);
    // The run must end within 120 s whatever the poll saw; threeAtOnce is checked after.
    ASSERT_EQ(run.wait_for(120s), std::future_status::ready);
    EXPECT_TRUE(threeAtOnce) << "never three recordings at once";
    EXPECT_EQ(run.get().code, 0);
    EXPECT_EQ(filesInMusic().size(), 3u);
}

TEST_F(WatchTest, AStopWhileTheFileIsCheckedLeavesTheEpisodeDueWithoutATry) {
    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {episode(kEikaiwa10, "2026-12-14")}}});
    // An ffprobe that says when the check begins, then is ended as Ctrl+C ends a terminal's
    // whole process group.
    const GatedTool probe("ffprobe", "exit 130");

    auto s = settings();
    // The run uses the gated script as its ffprobe.
    s.ffprobePath = probe.path();
    std::atomic_bool stop{false};
    // stop is handed to the run, which reads it during the check.
    auto run = std::async(std::launch::async, [&] { return cliWith(s, {"watch"}, &stop); });
    EXPECT_TRUE(probe.waitStarted()) << "the check never began";
    // Stop is set before the script is let go, so when ffprobe exits 130 (128 plus SIGINT) the run
    // already has the stop request.
    stop.store(true);
    probe.letGo();
    expectStoppedWithoutATry(run, kEikaiwa10);
}

TEST_F(WatchTest, ALibraryMovedAsideIsFilledFromTheFilesAndNothingIsRecordedTwice) {
    catalogue->setSeries(baseSeries());
    // A full first run, so the tagged files exist before the library is lost.
    ASSERT_EQ(cli({"watch"}).code, 0);
    moveLibraryAside();

    const CliResult again = cli({"watch"});
    EXPECT_EQ(again.code, 0) << again.err;
    // The new library finds all three episodes by their files' tags and records nothing.
    EXPECT_EQ(again.out, "nothing new to record\n");
    EXPECT_EQ(filesInMusic().size(), 3u);
    const QJsonObject entry = entryFor(historyJson(), kEikaiwa10);
    EXPECT_EQ(entry["state"].toString(), "recorded");
    EXPECT_EQ(entry["file"].toString(), musicDir() + "/ラジオ英会話/ラジオ英会話 第10回 (2026-12-14).m4a");
}

TEST_F(WatchTest, ADryRunKeepsTheTagsItReadAndChangesNoEpisode) {
    catalogue->setSeries(baseSeries());
    ASSERT_EQ(cli({"watch"}).code, 0);
    moveLibraryAside();

    // A dry run on a lost library reads the files' tags but notes no episode.
    const CliResult dry = cli({"watch", "--dry-run"});
    EXPECT_EQ(dry.code, 0) << dry.err;
    EXPECT_EQ(dry.out, "");
    EXPECT_TRUE(historyJson().isEmpty());
    {
        // The database is opened in its own block so it is closed before the next run.
        RawDatabase library(libraryPath());
        // Three files with an episode id are kept in file_tags, while episodes stays empty.
        EXPECT_EQ(library.value("SELECT count(*) FROM file_tags WHERE episode_id != ''"), "3");
        EXPECT_EQ(library.value("SELECT count(*) FROM episodes"), "0");
    }

    // The run after it finds the episodes by what the dry run kept, and notes them.
    const CliResult real = cli({"watch"});
    EXPECT_EQ(real.code, 0) << real.err;
    EXPECT_EQ(real.out, "nothing new to record\n");
    const QJsonArray history = historyJson();
    EXPECT_EQ(history.size(), 3);
    const QJsonObject entry = entryFor(history, kEikaiwa10);
    EXPECT_EQ(entry["state"].toString(), "recorded");
    EXPECT_EQ(entry["file"].toString(), musicDir() + "/ラジオ英会話/ラジオ英会話 第10回 (2026-12-14).m4a");
    EXPECT_EQ(entry["series_title"].toString(), "ラジオ英会話");
    EXPECT_EQ(filesInMusic().size(), 3u);
}

// A read that failed is no "untagged": the episode whose recording it may be waits for it.
TEST_F(WatchTest, ATagThatCouldNotBeReadIsReadAgainAndItsEpisodeWaitsForIt) {
    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {episode(kEikaiwa10, "2026-12-14")}}});
    ASSERT_EQ(cli({"watch"}).code, 0);
    const QString file = musicDir() + "/ラジオ英会話/ラジオ英会話 第10回 (2026-12-14).m4a";
    const std::string name = file.toStdString();
    // Its tags rewritten in a form only ffprobe reads, as a tagging tool may leave them.
    QProcess remux;
    // The file is copied without re-encoding into a new file, which then replaces the original.
    remux.start(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-i", file, "-c", "copy", "-movflags",
                                           "use_metadata_tags", file + ".keys.m4a"});
    ASSERT_TRUE(remux.waitForFinished(60000) && remux.exitCode() == 0) << remux.readAllStandardError().toStdString();
    ASSERT_TRUE(QFile::remove(file) && QFile::rename(file + ".keys.m4a", file));
    moveLibraryAside();

    // An ffprobe killed on the way, as by the OOM killer.
    QTemporaryDir tools;
    const QString killed = tools.filePath("ffprobe");
    // A script that kills itself with SIGKILL, so ffprobe ends by signal 9.
    writeBytes(killed, "#!/bin/sh\nkill -KILL $$\n");
    QFile::setPermissions(killed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto s = settings();
    s.ffprobePath = killed;
    const std::string notRead =
        "could not read the tags of " + name + " (ffprobe was ended by signal 9); they are read again next run";
    const CliResult watch = cliWith(s, {"watch"});
    // Exit 4: the episode is held back because the unread file may be its recording.
    EXPECT_EQ(watch.code, 4);
    EXPECT_THAT(watch.err, HasSubstr(notRead));
    EXPECT_THAT(watch.err, HasSubstr("not recorded in this run: ラジオ英会話 / " + kEikaiwa10 + ", as " + name +
                                     " may be its recording\n"));
    // record of the same episode refuses too, and points to --again.
    const CliResult record =
        cliWith(s, {"record", "[radio]vod;" + kEikaiwa10 + ";r1;2026-12-14T06:00:00+09:00_2026-12-14T06:00:06+09:00"});
    EXPECT_EQ(record.code, 4);
    EXPECT_THAT(record.err, HasSubstr(notRead));
    EXPECT_THAT(record.err, HasSubstr("may be its recording; --again records it all the same\n"));
    // No second file was recorded.
    EXPECT_EQ(filesInMusic(), (std::set<std::string>{"ラジオ英会話/ラジオ英会話 第10回 (2026-12-14).m4a"}));

    // With the real ffprobe the tags are read, and the episode is matched to its file.
    expectAWatchFindsTheRecording();
}

TEST_F(WatchTest, AFileNoToolCanReadIsNamedAndKeepsNoEpisodeFromRecording) {
    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {episode(kEikaiwa10, "2026-12-14")}}});
    const QString broken = musicDir() + "/ラジオ英会話/broken.m4a";
    ASSERT_TRUE(QDir().mkpath(musicDir() + "/ラジオ英会話"));
    writeBytes(broken, "not a recording\n");
    const CliResult run = cli({"watch"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_THAT(run.err, HasSubstr("passed over " + broken.toStdString() +
                                   ": it is no recording that can be read (ffprobe cannot read it: "));
    EXPECT_EQ(filesInMusic(),
              (std::set<std::string>{"ラジオ英会話/broken.m4a", "ラジオ英会話/ラジオ英会話 第10回 (2026-12-14).m4a"}));
}

TEST_F(WatchTest, AKeptRecordingTheLibraryCannotTakeIsNamedAndNotRecordedAgain) {
    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {episode(kEikaiwa10, "2026-12-14")}}});
    // An ffmpeg that waits, once the run has marked the episode, until another process holds
    // the library's write lock, then records as ffmpeg does.
    const GatedTool ffmpeg("ffmpeg", "exec /usr/bin/ffmpeg \"$@\"");
    auto s = settings();
    // The run uses the gated script as its ffmpeg, which then runs the real one.
    s.ffmpegPath = ffmpeg.path();

    auto run = std::async(std::launch::async, [&] { return cliWith(s, {"watch"}); });
    ASSERT_TRUE(ffmpeg.waitStarted());
    // Another process holds a write transaction on the library, so the library cannot be written
    // when the recording ends.
    HolderProcess holder(HolderProcess::What::WriteTransaction, libraryPath());
    ASSERT_TRUE(holder.holding()) << holder.output().toStdString();
    // ffmpeg is let go only once the lock is held, so the recording finishes into a blocked
    // library.
    ffmpeg.letGo();
    ASSERT_EQ(run.wait_for(60s), std::future_status::ready);
    const CliResult blocked = run.get();
    const std::string file = (musicDir() + "/ラジオ英会話/ラジオ英会話 第10回 (2026-12-14).m4a").toStdString();
    EXPECT_EQ(blocked.code, 4);
    EXPECT_THAT(blocked.err, HasSubstr("the recording was kept as " + file + ", but the library could not note it"));
    EXPECT_THAT(blocked.err, HasSubstr("the next run finds it by its episode_id tag"));
    // The lock is released before the next run, which must find the file by its tag.
    ASSERT_TRUE(holder.release());

    expectAWatchFindsTheRecording();
}

TEST_F(WatchTest, SkipKeepsAnEpisodeFromWatchAndRetryBringsItBack) {
    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {episode(kEikaiwa10, "2026-12-14", "gone/stream.m3u8")}}});
    ASSERT_EQ(cli({"watch"}).code, 4);
    const std::string id = entryFor(historyJson(), kEikaiwa10)["episode_id"].toString().toStdString();

    // One known and one unknown id: the known one is skipped and the unknown one named, and the
    // exit code is 1.
    const CliResult skipped = cli({"skip", id, "no-such-id"});
    EXPECT_EQ(skipped.code, 1);
    EXPECT_EQ(skipped.out, "skipped: " + id + "\n");
    EXPECT_THAT(skipped.err, HasSubstr("no episode with the id no-such-id in the library"));
    // A skipped episode is not tried by watch.
    EXPECT_EQ(cli({"watch"}).out, "nothing new to record\n");
    EXPECT_EQ(entryFor(historyJson(), kEikaiwa10)["state"].toString(), "skipped");

    // A working stream, so the episode brought back can be recorded.
    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {episode(kEikaiwa10, "2026-12-14")}}});
    const CliResult retried = cli({"retry", id});
    EXPECT_EQ(retried.code, 0);
    // retry records nothing itself; the episode is due at the next run.
    EXPECT_EQ(retried.out, "due at the next run: " + id + "\n");
    EXPECT_EQ(cli({"watch"}).code, 0);
    EXPECT_EQ(filesInMusic(), (std::set<std::string>{"ラジオ英会話/ラジオ英会話 第10回 (2026-12-14).m4a"}));
}

TEST_F(WatchTest, RetryOfARecordedEpisodeSaysItIsRecordedAndHowToRecordItAgain) {
    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {episode(kEikaiwa10, "2026-12-14")}}});
    ASSERT_EQ(cli({"watch", "--quiet"}).code, 0);
    const std::string id = entryFor(historyJson(), kEikaiwa10)["episode_id"].toString().toStdString();
    const std::string file = (musicDir() + "/ラジオ英会話/ラジオ英会話 第10回 (2026-12-14).m4a").toStdString();

    const CliResult retried = cli({"retry", id});
    EXPECT_EQ(retried.code, 0);
    // The advice holds a command with the id in single quotes, and the next line runs it.
    EXPECT_EQ(retried.out, "recorded already: " + id + " (" + file +
                               "); to record it again: soramado-cli record --again '" + id + "'\n");
    EXPECT_EQ(cli({"watch"}).out, "nothing new to record\n");
    // The advice works as it stands.
    const CliResult again = cli({"record", "--again", "--quiet", id});
    EXPECT_EQ(again.code, 0) << again.err;
    // --again keeps the first file and writes a second one with " (2)".
    EXPECT_EQ(filesInMusic(), (std::set<std::string>{"ラジオ英会話/ラジオ英会話 第10回 (2026-12-14).m4a",
                                                     "ラジオ英会話/ラジオ英会話 第10回 (2026-12-14) (2).m4a"}));
}

TEST_F(WatchTest, StopMidRecordingLeavesNoFileAndARetryableRow) {
    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {episode(kEikaiwa10, "2026-12-14")}}});
    // 1.5 s per segment, so the stop comes while ffmpeg is still writing.
    catalogue->setSegmentDelay(1500ms);
    std::atomic_bool stop{false};
    auto run = std::async(std::launch::async, [&] { return cli({"watch"}, &stop); });
    // A .soramado-recording- file in the music folder shows the recording has begun.
    const bool started = test::waitFor(
        [&] {
            for (const auto& file : filesInMusic())
                if (file.find(".soramado-recording-") != std::string::npos) return true;
            return false;
        },
        30s);
    EXPECT_TRUE(started) << "no temporary file appeared";
    stop.store(true);
    expectStoppedWithoutATry(run, kEikaiwa10);

    // Without the delay the next run records the episode into its final name only.
    catalogue->setSegmentDelay(0ms);
    EXPECT_EQ(cli({"watch"}).code, 0);
    EXPECT_EQ(filesInMusic(), (std::set<std::string>{"ラジオ英会話/ラジオ英会話 第10回 (2026-12-14).m4a"}));
}

TEST_F(WatchTest, TwoRunsAtOnceRecordEachEpisodeOnce) {
    catalogue->setSeries(baseSeries());
    // 300 ms per segment, so the two runs overlap.
    catalogue->setSegmentDelay(300ms);
    auto a = std::async(std::launch::async, [&] { return cli({"watch", "--jobs", "1"}); });
    auto b = std::async(std::launch::async, [&] { return cli({"watch", "--jobs", "3"}); });
    ASSERT_EQ(a.wait_for(120s), std::future_status::ready);
    ASSERT_EQ(b.wait_for(120s), std::future_status::ready);
    const CliResult first = a.get();
    const CliResult second = b.get();
    EXPECT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(filesInMusic(), (std::set<std::string>{"ラジオ英会話/ラジオ英会話 第10回 (2026-12-14).m4a",
                                                     "ラジオ英会話/ラジオ英会話 第9回 (2026-12-07).m4a",
                                                     "Jazz_ Late_Night/Jazz Night 1 (2026-12-12).m4a"}));
    // Each episode has one try: the two runs never both tried one.
    for (const auto& value : historyJson()) EXPECT_EQ(value.toObject()["attempts"].toInt(), 1);
}

TEST_F(WatchTest, RunsThatCannotRecordSpendNoAttempt) {
    catalogue->setSeries(baseSeries());
    QTemporaryDir scratch;
    // A plain file, so --into a path under it cannot make its folder.
    QFile plainFile(scratch.filePath("not-a-folder"));
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();

    struct Case {
        const char* name;
        std::vector<std::string> args;
        QString ffmpeg;
        const char* errorText;
    };
    const Case cases[] = {
        {"TargetUnderAFile",
         {"watch", "--into", plainFile.fileName().toStdString() + "/radio"},
         "/usr/bin/ffmpeg",
         "cannot create the folder"},
        {"NoFfmpeg", {"watch"}, "", "ffmpeg was not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = settings();
        s.ffmpegPath = c.ffmpeg;
        const CliResult result = cliWith(s, c.args);
        EXPECT_EQ(result.code, 4);
        EXPECT_THAT(result.err, HasSubstr(c.errorText));
    }
    // Neither case spent a try, and nothing was written.
    for (const auto& value : historyJson()) EXPECT_EQ(value.toObject()["attempts"].toInt(), 0);
    EXPECT_TRUE(filesInMusic().empty());
}

TEST_F(WatchTest, RecordOfARecordedEpisodeSaysWhereUnlessAskedAgain) {
    catalogue->setSeries(baseSeries());
    const std::string id = "[radio]vod;Jazz Night 1;r1;2026-12-12T06:00:00+09:00_2026-12-12T06:00:06+09:00";
    const std::string into = (musicDir() + "/by-hand").toStdString();
    const std::string file = into + "/Jazz_ Late_Night/Jazz Night 1 (2026-12-12).m4a";
    EXPECT_EQ(cli({"record", id, "--into", into}).code, 0);
    const CliResult second = cli({"record", id, "--into", into});
    EXPECT_EQ(second.code, 0) << second.err;
    // The second record says where the file is and records nothing.
    EXPECT_EQ(second.out, "already recorded: " + file + "\n");
    // --again writes a second file with " (2)".
    EXPECT_EQ(cli({"record", id, "--into", into, "--again", "--quiet"}).code, 0);
    // --overwrite replaces the first file, so there are still two.
    EXPECT_EQ(cli({"record", id, "--into", into, "--overwrite"}).code, 0);
    EXPECT_EQ(filesInMusic(), (std::set<std::string>{"by-hand/Jazz_ Late_Night/Jazz Night 1 (2026-12-12).m4a",
                                                     "by-hand/Jazz_ Late_Night/Jazz Night 1 (2026-12-12) (2).m4a"}));
    // A recorded episode is not recorded again by watch.
    EXPECT_EQ(entryFor(historyJson(), "Jazz Night 1")["state"].toString(), "recorded");
}

TEST_F(WatchTest, RecordOfAFoundAndAnUnknownIdRecordsTheFoundOneAndSaysSo) {
    catalogue->setSeries(baseSeries());
    const std::string id = "[radio]vod;Jazz Night 1;r1;2026-12-12T06:00:00+09:00_2026-12-12T06:00:06+09:00";
    const CliResult result = cli({"record", id, "no-such-episode"});
    // Exit 1 names the unknown id, while the known one is recorded.
    EXPECT_EQ(result.code, 1);
    EXPECT_THAT(result.err, HasSubstr("no episode with the id no-such-episode"));
    EXPECT_EQ(filesInMusic(), (std::set<std::string>{"Jazz_ Late_Night/Jazz Night 1 (2026-12-12).m4a"}));
}

TEST_F(WatchTest, RecordWaitsForARunningWatchAndGivesUpSayingWhy) {
    catalogue->setSeries(baseSeries());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(libraryPath()).path()));
    // The test takes the watch lock beside the library, as a watch in progress does.
    WatchLock running(WatchLock::besideLibrary(libraryPath()));
    ASSERT_TRUE(running.tryAcquire());
    auto s = settings();
    // A 300 ms wait, so record gives up quickly.
    s.lockWait = 300ms;
    const std::string id = "[radio]vod;Jazz Night 1;r1;2026-12-12T06:00:00+09:00_2026-12-12T06:00:06+09:00";
    const CliResult result = cliWith(s, {"record", id});
    EXPECT_EQ(result.code, 5);  // the wait ran out: its own code
    EXPECT_THAT(result.err, HasSubstr("Waiting for it to end."));
    // The message names the lock file that is held.
    EXPECT_THAT(result.err, HasSubstr(running.path().toStdString()));
    EXPECT_TRUE(filesInMusic().empty());

    running.release();
    // Once the lock is released, the same record succeeds.
    EXPECT_EQ(cliWith(s, {"record", id}).code, 0);
}

}  // namespace
}  // namespace soramado::test
