// watch and record end to end: the loopback catalogue, real ffmpeg recording the stream served
// from 127.0.0.1, real ffprobe checking it, and the library in a temporary home.
#include "CliFixture.h"
#include "LoopbackHls.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gmock/gmock.h>

#include <future>
#include <set>

namespace soramado::test {
namespace {

using ::testing::HasSubstr;
using namespace std::chrono_literals;

const std::string kEikaiwa10 = "ラジオ英会話 第10回";
const std::string kEikaiwa9 = "ラジオ英会話 第9回";

class WatchTest : public CliFixture {
protected:
    void SetUp() override {
        CliFixture::SetUp();
        ASSERT_EQ(cli({"subscribe", "英会話"}).code, 0);
        ASSERT_EQ(cli({"subscribe", "Jazz"}).code, 0);
    }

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
        QDirIterator it(musicDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) files.insert(QDir(musicDir()).relativeFilePath(it.next()).toStdString());
        return files;
    }

    QJsonArray historyJson(bool failedOnly = false) const {
        std::vector<std::string> args{"history", "--json"};
        if (failedOnly) args.emplace_back("--failed");
        const CliResult result = cli(args);
        EXPECT_EQ(result.code, 0) << result.err;
        return QJsonDocument::fromJson(QByteArray::fromStdString(result.out)).array();
    }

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
        if (!probe.waitForFinished(30000)) return {};
        return QJsonDocument::fromJson(probe.readAllStandardOutput())["format"]["tags"].toObject();
    }

    int seriesRequests() const {
        int count = 0;
        for (const auto& target : catalogue->apiTargets())
            count += target.find("/ondemand/series?") != std::string::npos;
        return count;
    }
    int newArrivalsRequests() const {
        int count = 0;
        for (const auto& target : catalogue->apiTargets()) count += target.ends_with("/corners/new_arrivals");
        return count;
    }
};

TEST_F(WatchTest, RecordsNewEpisodesOnceAndPicksUpAnAddedOne) {
    catalogue->setSeries(baseSeries());
    const int seriesBefore = seriesRequests();
    const int arrivalsBefore = newArrivalsRequests();

    const CliResult first = cli({"watch"});
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(filesInMusic(), (std::set<std::string>{"ラジオ英会話/ラジオ英会話 第10回 (2026-12-14).m4a",
                                                     "ラジオ英会話/ラジオ英会話 第9回 (2026-12-07).m4a",
                                                     "Jazz_ Late_Night/Jazz Night 1 (2026-12-12).m4a"}));
    EXPECT_EQ(newArrivalsRequests() - arrivalsBefore, 1);
    EXPECT_EQ(seriesRequests() - seriesBefore, 2);
    const QJsonObject tags = tagsOf(musicDir() + "/ラジオ英会話/ラジオ英会話 第10回 (2026-12-14).m4a");
    EXPECT_EQ(tags["title"].toString().toStdString(), kEikaiwa10);
    EXPECT_EQ(tags["album"].toString(), "ラジオ英会話");
    EXPECT_EQ(tags["date"].toString(), "2026-12-14");

    const CliResult second = cli({"watch"});
    EXPECT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(second.out, "nothing new to record\n");
    EXPECT_EQ(filesInMusic().size(), 3u);

    auto series = baseSeries();
    series[0].episodes.insert(series[0].episodes.begin(), episode("ラジオ英会話 第11回", "2026-12-21"));
    catalogue->setSeries(series);
    const CliResult third = cli({"watch", "--quiet"});
    EXPECT_EQ(third.code, 0) << third.err;
    EXPECT_EQ(third.out, "");
    EXPECT_EQ(filesInMusic().size(), 4u);
    EXPECT_TRUE(filesInMusic().count("ラジオ英会話/ラジオ英会話 第11回 (2026-12-21).m4a"));

    const QJsonArray history = historyJson();
    ASSERT_EQ(history.size(), 4);
    const QJsonObject entry = entryFor(history, kEikaiwa10);
    EXPECT_EQ(entry["state"].toString(), "recorded");
    EXPECT_EQ(entry["attempts"].toInt(), 1);
    EXPECT_EQ(entry["file"].toString(), musicDir() + "/ラジオ英会話/ラジオ英会話 第10回 (2026-12-14).m4a");
    EXPECT_NEAR(entry["seconds"].toDouble(), 6.0, 0.3);
    EXPECT_GT(entry["bytes"].toDouble(), 10000);
}

TEST_F(WatchTest, DryRunListsWithoutRecordingOrNoting) {
    catalogue->setSeries(baseSeries());
    const CliResult result = cli({"watch", "--dry-run", "--into", "/srv/radio"});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out,
              "would record: /srv/radio/ラジオ英会話/ラジオ英会話 第10回 (2026-12-14).m4a\n"
              "would record: /srv/radio/ラジオ英会話/ラジオ英会話 第9回 (2026-12-07).m4a\n"
              "would record: /srv/radio/Jazz_ Late_Night/Jazz Night 1 (2026-12-12).m4a\n");
    EXPECT_TRUE(historyJson().isEmpty());
    EXPECT_TRUE(filesInMusic().empty());
}

TEST_F(WatchTest, DryRunJsonListsTheEpisodesWithTheirFiles) {
    catalogue->setSeries({baseSeries()[2]});
    const CliResult result = cli({"watch", "--dry-run", "--json", "--into", "/srv/radio"});
    EXPECT_EQ(result.code, 0) << result.err;
    const QJsonArray rows = QJsonDocument::fromJson(QByteArray::fromStdString(result.out)).array();
    ASSERT_EQ(rows.size(), 1) << result.out;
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
    EXPECT_EQ(cli({"watch", "--json"}).code, 2);
}

TEST_F(WatchTest, MissingStreamIsTriedThreeTimesThenLeftFailed) {
    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {episode(kEikaiwa10, "2026-12-14", "gone/stream.m3u8")}}});
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        const CliResult result = cli({"watch"});
        EXPECT_EQ(result.code, 4);
        EXPECT_THAT(result.err, HasSubstr(kEikaiwa10));
        const QJsonObject entry = entryFor(historyJson(), kEikaiwa10);
        EXPECT_EQ(entry["attempts"].toInt(), run);
        EXPECT_EQ(entry["state"].toString(), "failed");
        EXPECT_FALSE(entry["last_error"].toString().isEmpty());
    }
    const CliResult fourth = cli({"watch"});
    EXPECT_EQ(fourth.code, 0) << fourth.err;
    EXPECT_EQ(fourth.out, "nothing new to record\n");
    const QJsonArray failed = historyJson(true);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0].toObject()["attempts"].toInt(), 3);
    EXPECT_TRUE(filesInMusic().empty());
}

TEST_F(WatchTest, StopMidRecordingLeavesNoFileAndARetryableRow) {
    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {episode(kEikaiwa10, "2026-12-14")}}});
    catalogue->setSegmentDelay(1500ms);
    std::atomic_bool stop{false};
    auto run = std::async(std::launch::async, [&] { return cli({"watch"}, &stop); });
    const bool started = test::waitFor(
        [&] {
            for (const auto& file : filesInMusic())
                if (file.find(".part-") != std::string::npos) return true;
            return false;
        },
        30s);
    EXPECT_TRUE(started) << "no temporary file appeared";
    stop.store(true);
    ASSERT_EQ(run.wait_for(60s), std::future_status::ready);
    const CliResult stopped = run.get();
    EXPECT_EQ(stopped.code, 4);
    EXPECT_THAT(stopped.err, HasSubstr("stopped"));
    EXPECT_TRUE(filesInMusic().empty());
    const QJsonObject entry = entryFor(historyJson(), kEikaiwa10);
    EXPECT_EQ(entry["state"].toString(), "pending");
    EXPECT_EQ(entry["attempts"].toInt(), 0);

    catalogue->setSegmentDelay(0ms);
    EXPECT_EQ(cli({"watch"}).code, 0);
    EXPECT_EQ(filesInMusic(), (std::set<std::string>{"ラジオ英会話/ラジオ英会話 第10回 (2026-12-14).m4a"}));
}

TEST_F(WatchTest, TwoRunsAtOnceRecordEachEpisodeOnce) {
    catalogue->setSeries(baseSeries());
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
    for (const auto& value : historyJson()) EXPECT_EQ(value.toObject()["attempts"].toInt(), 1);
}

TEST_F(WatchTest, RunsThatCannotRecordSpendNoAttempt) {
    catalogue->setSeries(baseSeries());
    QTemporaryDir scratch;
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
    for (const auto& value : historyJson()) EXPECT_EQ(value.toObject()["attempts"].toInt(), 0);
    EXPECT_TRUE(filesInMusic().empty());
}

TEST_F(WatchTest, RecordNeverReplacesSilently) {
    catalogue->setSeries(baseSeries());
    const std::string id = "[radio]vod;Jazz Night 1;r1;2026-12-12T06:00:00+09:00_2026-12-12T06:00:06+09:00";
    const std::string into = (musicDir() + "/by-hand").toStdString();
    EXPECT_EQ(cli({"record", id, "--into", into}).code, 0);
    EXPECT_EQ(cli({"record", id, "--into", into, "--quiet"}).code, 0);
    EXPECT_EQ(cli({"record", id, "--into", into, "--overwrite"}).code, 0);
    EXPECT_EQ(filesInMusic(), (std::set<std::string>{"by-hand/Jazz_ Late_Night/Jazz Night 1 (2026-12-12).m4a",
                                                     "by-hand/Jazz_ Late_Night/Jazz Night 1 (2026-12-12) (2).m4a"}));
    // A recorded episode is not recorded again by watch.
    EXPECT_EQ(entryFor(historyJson(), "Jazz Night 1")["state"].toString(), "recorded");
}

}  // namespace
}  // namespace soramado::test
