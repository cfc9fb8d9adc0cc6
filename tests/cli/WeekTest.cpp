// A week of unattended recording: about thirty runs of the soramado-cli binary, six hours apart
// on a clock the test sets, against a loopback catalogue whose offer changes from run to run,
// through the faults a real week brings. What counts is what lies on the disk at the end.
#include "CliFixture.h"
#include "LoopbackHls.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <gmock/gmock.h>
#include <sys/mount.h>

#include <csignal>
#include <map>
#include <mutex>
#include <set>

namespace soramado::test {
namespace {

using namespace std::chrono_literals;

const QDateTime kFirstRun(QDate(2026, 12, 14), QTime(0, 0), Qt::UTC);
constexpr int kRuns = 30;
// A new episode of each series comes at these runs and stays 24 runs (six days).
constexpr int kAppearsAt[] = {0, 2, 6, 9, 13, 15, 17, 19, 24};
constexpr int kStaysFor = 24;

// The faults, by run.
constexpr int kApiDown[] = {2, 3, 4};
constexpr int kStreamsGone[] = {6, 7};
constexpr int kTargetFull[] = {9, 10, 11};
constexpr int kKilled = 13;
constexpr int kTerminated = 15;
constexpr int kLibraryMovedAside = 17;
constexpr int kTwoAtOnce = 19;
// This episode's stream breaks off after its first segment for its first five fetches.
const std::string kHalfWay = "A1";
constexpr int kHalfWayFailures = 5;
// Each series has one episode whose stream (6 s) is shorter than its broadcast slot (10 s).
const std::set<std::string> kShortOfSlot = {"A4", "B5"};

template <std::size_t N>
bool among(const int (&runs)[N], int run) {
    return std::find(std::begin(runs), std::end(runs), run) != std::end(runs);
}

struct SeriesPlan {
    std::string letter;
    std::string title;
    std::string siteId;
    bool subscribed;
};

const SeriesPlan kSeries[] = {
    {"A", "ラジオ英会話", "SITE1", true},
    {"B", "Jazz Club", "SITE3", true},
    {"C", "まいにち中国語", "SITE2", false},
};

class WeekTest : public CliFixture {
protected:
    void SetUp() override {
        CliFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(musicDir()));
        // A small file system of its own for the music folder, so that it can be filled.
        if (::mount("tmpfs", QFile::encodeName(musicDir()).constData(), "tmpfs", 0, "size=4m,mode=0755") == 0)
            mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) ::umount2(QFile::encodeName(musicDir()).constData(), MNT_DETACH);
    }

    // The offer at `run`: every episode that has come and not yet left.
    std::vector<FakeSeries> offerAt(int run) const {
        std::vector<FakeSeries> offer;
        for (const SeriesPlan& plan : kSeries) {
            FakeSeries series{plan.title, plan.siteId, "01", {}};
            for (std::size_t k = 0; k < std::size(kAppearsAt); ++k) {
                if (run < kAppearsAt[k] || run >= kAppearsAt[k] + kStaysFor) continue;
                const std::string name = plan.letter + std::to_string(k);
                const QDate day = kFirstRun.date().addDays(static_cast<qint64>(k));
                const std::string date = day.toString(Qt::ISODate).toStdString();
                const std::string end = kShortOfSlot.count(name) ? "T06:00:10+09:00" : "T06:00:06+09:00";
                FakeEpisode episode{plan.title + " " + name, date + " 放送",
                                    "[radio]vod;week;" + name + ";r1;" + date + "T06:00:00+09:00_" + date + end,
                                    catalogue->episodeStreamUrl(name)};
                // Newest first, as the feed lists them.
                series.episodes.insert(series.episodes.begin(), episode);
            }
            offer.push_back(series);
        }
        return offer;
    }

    void start(QProcess& process, int run) const {
        QProcessEnvironment env = homeEnvironment();
        env.insert("SORAMADO_TEST_NOW", kFirstRun.addSecs(6 * 3600 * run).toString(Qt::ISODate));
        // The music folder is a 4 MiB file system that the test fills to the last byte itself.
        env.insert("SORAMADO_MIN_FREE", "0");
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(SORAMADO_CLI_PATH), {"watch", "--quiet"});
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    // The run's exit code, or -1 when it was killed.
    int finish(QProcess& process) const {
        EXPECT_TRUE(process.waitForFinished(120000)) << "the run did not end";
        log_ += process.readAllStandardError().toStdString();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Temporary files and folders of recordings under the music folder.
    std::vector<QString> temporaries() const {
        std::vector<QString> found;
        QDirIterator it(musicDir(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString name = it.next().section(u'/', -1);
            if (name.contains(".part-") || name.startsWith(".soramado-recording-")) found.push_back(name);
        }
        return found;
    }

    // Processes whose command line names this test's home: the runs' ffmpeg children.
    int processesInHome() const {
        int count = 0;
        const QByteArray home = QFile::encodeName(home_->path());
        for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile cmdline("/proc/" + pid + "/cmdline");
            if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(home)) ++count;
        }
        return count;
    }

    // Fills the music folder's file system to the last byte.
    void fillTarget() const {
        QFile ballast(musicDir() + "/.ballast");
        ASSERT_TRUE(ballast.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(64 * 1024, '\0');
        while (ballast.write(block) == block.size()) {
        }
        ballast.write(block.left(512));
    }

    bool mounted_ = false;
    mutable std::string log_;
};

TEST_F(WeekTest, EverySubscribedEpisodeIsRecordedCompletelyExactlyOnce) {
    ASSERT_EQ(cli({"subscribe", "英会話"}).code, 0);
    ASSERT_EQ(cli({"subscribe", "Jazz"}).code, 0);
    if (!mounted_)
        std::cout << "[ NOTE     ] no tmpfs could be mounted (needs root): the runs with a full target "
                     "folder are ordinary runs\n";

    std::mutex faultMutex;
    bool streamsGone = false;
    int halfWayFetches = 0;
    catalogue->setStreamFault([&](const std::string& target) {
        std::lock_guard lock(faultMutex);
        if (streamsGone) return 404;
        if (target == "/ep/" + kHalfWay + "/stream.m3u8") ++halfWayFetches;
        if (target == "/ep/" + kHalfWay + "/segment001.ts" && halfWayFetches <= kHalfWayFailures) return 404;
        return 0;
    });

    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        catalogue->setSeries(offerAt(run));
        catalogue->setApiFault(among(kApiDown, run) ? [](const std::string&) { return 503; }
                                                    : LoopbackCatalogue::Fault{});
        {
            std::lock_guard lock(faultMutex);
            streamsGone = among(kStreamsGone, run);
        }
        if (mounted_ && among(kTargetFull, run)) fillTarget();
        if (run == kLibraryMovedAside) {
            const QString library = home_->filePath("data/soramado/library.sqlite3");
            for (const char* suffix : {"", "-wal", "-shm"})
                QFile::rename(library + suffix, home_->filePath("moved-aside") + suffix);
        }

        if (run == kKilled || run == kTerminated) {
            catalogue->setSegmentDelay(800ms);
            QProcess process;
            start(process, run);
            EXPECT_TRUE(waitFor([&] { return !temporaries().empty(); }, 30s)) << "no recording started";
            ::kill(static_cast<pid_t>(process.processId()), run == kKilled ? SIGKILL : SIGTERM);
            const int code = finish(process);
            EXPECT_EQ(code, run == kKilled ? -1 : 4);
            // A killed run cannot clean up: the next one must.
            if (run == kKilled) {
                EXPECT_FALSE(temporaries().empty());
            }
            catalogue->setSegmentDelay(0ms);
        } else if (run == kTwoAtOnce) {
            QProcess first;
            QProcess second;
            start(first, run);
            start(second, run);
            EXPECT_NE(finish(first), -1);
            EXPECT_NE(finish(second), -1);
        } else {
            QProcess process;
            start(process, run);
            const int code = finish(process);
            int expected = code == 4 ? 4 : 0;  // a run with a failure of the half-way episode says so
            if (among(kApiDown, run)) expected = 3;
            if (among(kStreamsGone, run) || (mounted_ && among(kTargetFull, run))) expected = 4;
            EXPECT_EQ(code, expected);
        }
        // No ffmpeg outlives its run, whatever ended it; only a killed run may leave files,
        // and the next run removes them.
        EXPECT_TRUE(waitFor([&] { return processesInHome() == 0; }, 10s)) << "an ffmpeg outlived its run";
        if (run != kKilled) {
            EXPECT_EQ(temporaries(), std::vector<QString>{});
        }
        QFile::remove(musicDir() + "/.ballast");
    }

    // Every recording by the episode id its tags carry, with its length.
    std::map<std::string, std::vector<double>> onDisk;
    std::set<std::string> strayFiles;
    QDirIterator it(musicDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QProcess probe;
        probe.start("ffprobe",
                    {"-v", "error", "-show_entries", "format=duration:format_tags=episode_id", "-of", "json", file});
        ASSERT_TRUE(probe.waitForFinished(30000));
        const QJsonObject format = QJsonDocument::fromJson(probe.readAllStandardOutput())["format"].toObject();
        const std::string id = format["tags"].toObject()["episode_id"].toString().toStdString();
        if (id.empty()) strayFiles.insert(file.toStdString());
        else onDisk[id].push_back(format["duration"].toString().toDouble());
    }
    EXPECT_EQ(strayFiles, std::set<std::string>{});
    EXPECT_GT(halfWayFetches, kHalfWayFailures) << "the half-way episode was not tried enough";

    std::set<std::string> expected;
    for (const SeriesPlan& plan : kSeries)
        for (std::size_t k = 0; plan.subscribed && k < std::size(kAppearsAt); ++k)
            expected.insert(
                "[radio]vod;week;" + plan.letter + std::to_string(k) + ";r1;" +
                kFirstRun.date().addDays(static_cast<qint64>(k)).toString(Qt::ISODate).toStdString() +
                "T06:00:00+09:00_" +
                kFirstRun.date().addDays(static_cast<qint64>(k)).toString(Qt::ISODate).toStdString() +
                (kShortOfSlot.count(plan.letter + std::to_string(k)) ? "T06:00:10+09:00" : "T06:00:06+09:00"));
    std::set<std::string> recorded;
    for (const auto& [id, lengths] : onDisk) {
        recorded.insert(id);
        EXPECT_EQ(lengths.size(), 1u) << id << " recorded " << lengths.size() << " times";
        for (double seconds : lengths) EXPECT_NEAR(seconds, 6.0, 0.3) << id;
    }
    EXPECT_EQ(recorded, expected) << log_;

    // Nothing of the series nobody follows was even fetched.
    for (const std::string& target : catalogue->streamTargets()) EXPECT_FALSE(target.starts_with("/ep/C")) << target;
    for (const std::string& target : catalogue->apiTargets()) EXPECT_EQ(target.find("SITE2"), std::string::npos);
    EXPECT_EQ(cli({"history", "--missed"}).out, "");
}

}  // namespace
}  // namespace soramado::test
