// The soramado-demo-catalogue program as the run command starts it, read with the app's
// own feed client over verified TLS, and recorded from with real ffmpeg.
#include "AudioProbe.h"
#include "DemoProcess.h"
#include "catalogue/ApiEndpoints.h"
#include "catalogue/EpisodeList.h"
#include "catalogue/SeriesSearch.h"
#include "feed/FeedClient.h"
#include "feed/FeedRequestError.h"
#include "feed/SilentTrafficLog.h"
#include "playback/RecordingFileName.h"
#include "playback/ToolArguments.h"
#include "playback/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace soramado::test {
namespace {

// One demo catalogue for the whole suite; making its audio is the slow part.
class DemoServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        data_ = new QTemporaryDir;
        demo_ = new DemoProcess(data_->path());
    }
    static void TearDownTestSuite() {
        delete demo_;
        delete data_;
    }
    void SetUp() override { ASSERT_TRUE(demo_->ready()) << demo_->errors().toStdString(); }

    FeedText fetch(const std::string& url, const std::string& caFile) {
        FeedClientSettings settings;
        settings.extraCaFile = caFile;
        FeedClient client(log_, settings);
        return client.FetchFeedText(url);
    }
    std::vector<SeriesRow> allSeries() {
        SeriesSearchResult found =
            searchSeries(fetch(newArrivalsUrl(demo_->apiBaseUrl().toStdString()), demo_->caFile().toStdString()),
                         QStringLiteral("."));
        EXPECT_FALSE(found.error) << found.error->what();
        return std::move(found.rows);
    }
    std::vector<EpisodeRow> episodesOf(const SeriesRow& series) {
        EpisodeListResult listed =
            listEpisodes(fetch(composeSeriesUrl(demo_->apiBaseUrl().toStdString(), series.siteId, series.cornerSiteId),
                               demo_->caFile().toStdString()));
        EXPECT_FALSE(listed.error) << listed.error->what();
        return std::move(listed.rows);
    }

    static QTemporaryDir* data_;
    static DemoProcess* demo_;
    SilentTrafficLog log_;
};

QTemporaryDir* DemoServer::data_ = nullptr;
DemoProcess* DemoServer::demo_ = nullptr;

TEST_F(DemoServer, ServesEveryFeedOverTlsThatOnlyItsCaVouchesFor) {
    EXPECT_TRUE(demo_->apiBaseUrl().startsWith("https://127.0.0.1:"));
    EXPECT_TRUE(demo_->streamBaseUrl().startsWith("http://127.0.0.1:"));
    EXPECT_THROW(fetch(newArrivalsUrl(demo_->apiBaseUrl().toStdString()), ""), FeedRequestError);

    const auto series = allSeries();
    ASSERT_GE(series.size(), 30u);
    for (const SeriesRow& row : series) {
        SCOPED_TRACE(row.title.toStdString());
        const auto episodes = episodesOf(row);
        ASSERT_GE(episodes.size(), 3u);
        for (const EpisodeRow& episode : episodes) {
            EXPECT_TRUE(episode.streamUrl.startsWith(demo_->streamBaseUrl() + "/"));
            EXPECT_GT(episode.durationSeconds.value_or(0), 0);
        }
    }
}

TEST_F(DemoServer, AnEpisodeRecordsToAnM4aAsLongAsItsCountdown) {
    const auto series = allSeries();
    ASSERT_FALSE(series.empty());
    const auto episodes = episodesOf(series.front());
    ASSERT_FALSE(episodes.empty());
    const EpisodeRow& episode = episodes.front();

    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    const bool ran = RunToolHidden(QStringLiteral("ffmpeg"), recordArgs(episode.streamUrl, episode.title));
    const QString file = QFileInfo(recordingFileName(episode.title)).absoluteFilePath();
    QDir::setCurrent(previous);

    ASSERT_TRUE(ran);
    ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
    const AudioProbe found = probeAudio(file);
    EXPECT_EQ(found.codec, "aac");
    EXPECT_NEAR(found.seconds, *episode.durationSeconds, 1.0);
    EXPECT_EQ(found.title, episode.title);
}

TEST_F(DemoServer, ABusyPortOrBadOptionEndsWithAMessage) {
    const QString apiPort = demo_->apiBaseUrl().section(':', -1);
    struct Case {
        QStringList args;
        int exitCode;
        const char* says;
    };
    const std::vector<Case> cases{
        {{"--api-port", apiPort, "--stream-port", "0"}, 1, "--api-port"},
        {{"--api-port", "0", "--stream-port", "99999"}, 2, "port number"},
        {{"--colour"}, 2, "unknown option"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        DemoProcess second(data_->path(), c.args);
        EXPECT_FALSE(second.ready());
        EXPECT_EQ(second.exitCode(), c.exitCode);
        EXPECT_TRUE(second.errors().contains(c.says)) << second.errors().toStdString();
    }
}

TEST(DemoRestart, StopsOnSigtermAndReusesItsCertificateAndAudio) {
    QTemporaryDir data;
    QString caFile;
    QByteArray ca;
    QDateTime made;
    {
        DemoProcess first(data.path());
        ASSERT_TRUE(first.ready()) << first.errors().toStdString();
        caFile = first.caFile();
        QFile file(caFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ca = file.readAll();
        made = QFileInfo(data.filePath("streams/clip1/index.m3u8")).lastModified();
        ASSERT_TRUE(made.isValid());
        EXPECT_TRUE(first.stop());
        EXPECT_TRUE(first.errors().contains("stopping"));
    }
    DemoProcess second(data.path());
    ASSERT_TRUE(second.ready()) << second.errors().toStdString();
    EXPECT_EQ(second.caFile(), caFile);
    QFile file(caFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), ca);
    EXPECT_EQ(QFileInfo(data.filePath("streams/clip1/index.m3u8")).lastModified(), made);
    EXPECT_FALSE(second.errors().contains("making the demo audio"));
    EXPECT_TRUE(second.stop());
}

}  // namespace
}  // namespace soramado::test
