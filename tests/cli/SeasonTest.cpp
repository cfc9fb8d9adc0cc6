// A season unattended: ninety daily runs of the soramado-cli binary on a clock the test sets,
// against a loopback catalogue whose offer changes from day to day, on a small music folder
// that fills. One series keeps its newest three recordings, the other everything; the user
// deletes a file, the catalogue republishes an episode under a new id, and the library file is
// damaged. What counts is what the disk, the library and the server's log say at the end.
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
#include <sys/statvfs.h>

#include <map>
#include <set>

namespace soramado::test {
namespace {

const QDateTime kFirstDay(QDate(2027, 1, 4), QTime(0, 0), Qt::UTC);
constexpr int kDays = 90;
// Series A brings an episode every 7 days, B every 3; each stays on offer 7 days.
constexpr int kEveryA = 7;
constexpr int kEveryB = 3;
constexpr int kStays = 7;
constexpr int kUserDeletes = 20;   // B's first recording, by hand
constexpr int kRepublished = 40;   // A's episode 5 is listed under a new id from this day on
constexpr int kDamaged = 60;       // the library's header is overwritten
constexpr qint64 kDisk = 2 << 20;  // the music folder's file system
constexpr qint64 kFloor = 1 << 20;

std::string dayText(int day) { return kFirstDay.date().addDays(day).toString(Qt::ISODate).toStdString(); }

class SeasonTest : public CliFixture {
protected:
    void SetUp() override {
        CliFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(musicDir()));
        const std::string options = "size=" + std::to_string(kDisk) + ",mode=0755";
        mounted_ = ::mount("tmpfs", QFile::encodeName(musicDir()).constData(), "tmpfs", 0, options.c_str()) == 0;
    }
    void TearDown() override {
        if (mounted_) ::umount2(QFile::encodeName(musicDir()).constData(), MNT_DETACH);
    }

    // Episode k of a series, first offered on `day`; `again`: the id it is republished under.
    static std::string idOf(const std::string& letter, int k, int day, bool again = false) {
        return "[radio]vod;season;" + letter + std::to_string(k) + (again ? ";r2;" : ";r1;") + dayText(day) +
               "T06:00:00+09:00_" + dayText(day) + "T06:00:06+09:00";
    }

    std::vector<FakeSeries> offerOn(int day) const {
        std::vector<FakeSeries> offer;
        const std::pair<std::string, int> plans[] = {{"A", kEveryA}, {"B", kEveryB}};
        for (const auto& [letter, every] : plans) {
            FakeSeries series{
                letter == "A" ? "ラジオ英会話" : "Jazz Club", letter == "A" ? "SITE1" : "SITE3", "01", {}};
            for (int k = 0; k * every <= day; ++k) {
                const int first = k * every + (letter == "B" ? 1 : 0);
                if (day < first || day >= first + kStays) continue;
                const std::string name = letter + std::to_string(k);
                const bool again = letter == "A" && k == 5 && day >= kRepublished;
                series.episodes.insert(series.episodes.begin(),
                                       FakeEpisode{"Season " + name, dayText(first) + " 放送",
                                                   idOf(letter, k, first, again), catalogue->episodeStreamUrl(name)});
            }
            offer.push_back(series);
        }
        return offer;
    }

    // One day's run; its exit code.
    int runOn(int day) {
        QProcessEnvironment env = homeEnvironment();
        env.insert("SORAMADO_MIN_FREE", QString::number(kFloor));
        env.insert("SORAMADO_TEST_NOW", kFirstDay.addDays(day).toString(Qt::ISODate));
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(SORAMADO_CLI_PATH), {"watch", "--quiet"});
        EXPECT_TRUE(process.waitForStarted(10000));
        EXPECT_TRUE(process.waitForFinished(120000)) << "the run of day " << day << " did not end";
        stderr_ += process.readAllStandardError().toStdString();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    qint64 freeBytes() const {
        struct statvfs info {};
        if (statvfs(QFile::encodeName(musicDir()).constData(), &info) != 0) return -1;
        return static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize);
    }

    // Every recording under the music folder by the episode id its tag carries.
    std::map<std::string, std::vector<QString>> recordingsById() const {
        std::map<std::string, std::vector<QString>> found;
        QDirIterator it(musicDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QProcess probe;
            probe.start("ffprobe", {"-v", "error", "-show_entries", "format_tags=episode_id", "-of", "json", file});
            EXPECT_TRUE(probe.waitForFinished(30000));
            const QJsonObject format = QJsonDocument::fromJson(probe.readAllStandardOutput())["format"].toObject();
            found[format["tags"].toObject()["episode_id"].toString().toStdString()].push_back(file);
        }
        return found;
    }

    bool mounted_ = false;
    std::string stderr_;
};

TEST_F(SeasonTest, EveryEpisodeIsRecordedOnceOrMissedForATrueReasonAndTheDiskNeverRunsOut) {
    ASSERT_EQ(cli({"subscribe", "英会話", "--keep", "3"}).code, 0);
    ASSERT_EQ(cli({"subscribe", "Jazz"}).code, 0);
    if (!mounted_) std::cout << "[ NOTE     ] no tmpfs could be mounted (needs root): the music folder does not fill\n";

    // The runs in which each episode's playlist was fetched: the server's own log.
    std::map<std::string, std::set<int>> fetchedOn;
    QString deletedByUser;
    for (int day = 0; day < kDays; ++day) {
        SCOPED_TRACE("day " + std::to_string(day));
        catalogue->setSeries(offerOn(day));
        if (day == kUserDeletes) {
            const auto recorded = recordingsById();
            const auto first = recorded.find(idOf("B", 0, 1));
            ASSERT_NE(first, recorded.end());
            deletedByUser = first->second.front();
            ASSERT_TRUE(QFile::remove(deletedByUser));
        }
        if (day == kDamaged) {
            QFile library(home_->filePath("data/soramado/library.sqlite3"));
            ASSERT_TRUE(library.open(QIODevice::ReadWrite));
            library.write(QByteArray(100, 'x'));
        }
        const std::size_t logged = catalogue->streamTargets().size();
        const int code = runOn(day);
        EXPECT_THAT(code, ::testing::AnyOf(0, 4));
        const std::vector<std::string> targets = catalogue->streamTargets();
        for (std::size_t i = logged; i < targets.size(); ++i)
            if (targets[i].ends_with("/stream.m3u8"))
                fetchedOn[targets[i].substr(4, targets[i].find('/', 4) - 4)].insert(day);
        if (mounted_) {
            EXPECT_GE(freeBytes(), kFloor) << "free space under the floor";
        }
    }

    // Nothing recorded twice: no episode's stream was fetched on two days.
    for (const auto& [name, days] : fetchedOn) EXPECT_EQ(days.size(), 1u) << name << " fetched on several days";

    // What the library says of each episode, against the disk.
    const CliResult history = cli({"history", "--json"});
    ASSERT_EQ(history.code, 0) << history.err;
    std::map<std::string, QJsonObject> byId;
    for (const QJsonValue& row : QJsonDocument::fromJson(QByteArray::fromStdString(history.out)).array())
        byId[row["episode_id"].toString().toStdString()] = row.toObject();
    const auto onDisk = recordingsById();
    for (const auto& [id, files] : onDisk) EXPECT_EQ(files.size(), 1u) << id << " on disk " << files.size() << " times";

    std::vector<std::string> recordedA;
    for (const auto& [letter, every] : std::vector<std::pair<std::string, int>>{{"A", kEveryA}, {"B", kEveryB}}) {
        for (int k = 0; k * every + (letter == "B" ? 1 : 0) < kDays; ++k) {
            const std::string id = idOf(letter, k, k * every + (letter == "B" ? 1 : 0));
            SCOPED_TRACE(id);
            ASSERT_TRUE(byId.count(id));
            const QJsonObject& row = byId[id];
            const QString state = row["state"].toString();
            if (state == "recorded") {
                EXPECT_TRUE(onDisk.count(id));
                if (letter == "A") recordedA.push_back(id);
            } else if (state == "removed") {
                EXPECT_FALSE(onDisk.count(id));
                EXPECT_THAT(row["last_error"].toString().toStdString(),
                            ::testing::AnyOf("deleted by keeping", "its file was deleted"));
            } else {
                // Missed only when the floor kept it from being recorded, every day it was offered;
                // one still on offer on the last day is still due, for the same reason.
                const bool stillOffered = k * every + (letter == "B" ? 1 : 0) + kStays >= kDays;
                EXPECT_EQ(state, stillOffered ? "pending" : "missed");
                EXPECT_TRUE(mounted_) << "without a full disk nothing is missed";
                EXPECT_THAT(row["last_error"].toString().toStdString(), ::testing::StartsWith("disk low: "));
            }
        }
    }
    // Keeping: the newest three of A at most, and only A's own.
    EXPECT_LE(recordedA.size(), 3u);
    // The user's deletion and the republished episode.
    EXPECT_FALSE(QFile::exists(deletedByUser));
    EXPECT_EQ(byId[idOf("B", 0, 1)]["state"].toString(), "removed");
    EXPECT_EQ(byId[idOf("B", 0, 1)]["last_error"].toString(), "its file was deleted");
    EXPECT_EQ(byId[idOf("A", 5, 35, true)]["state"].toString(), "skipped");
    // The damage was found once, and said once.
    std::size_t said = 0;
    for (std::size_t at = stderr_.find("was damaged"); at != std::string::npos;
         at = stderr_.find("was damaged", at + 1))
        ++said;
    EXPECT_EQ(said, 1u) << stderr_;
    EXPECT_TRUE(QFile::exists(home_->filePath("data/soramado/library.sqlite3.damaged-") +
                              kFirstDay.addDays(kDamaged).toString("yyyyMMdd'T'HHmmss'Z'")));
}

}  // namespace
}  // namespace soramado::test
