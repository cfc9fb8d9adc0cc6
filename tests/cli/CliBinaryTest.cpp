// The soramado-cli binary as a timer or a terminal starts it: settings from the environment,
// Ctrl+C and SIGTERM while ffmpeg records, the traffic log only with --trace.
#include "CliFixture.h"
#include "LoopbackHls.h"

#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>
#include <gmock/gmock.h>

#include <csignal>

namespace soramado::test {
namespace {

using ::testing::HasSubstr;
using namespace std::chrono_literals;

class CliBinaryTest : public CliFixture {
protected:
    // HOME and the XDG folders point into the test's home, so the binary finds the fixture's
    // subscriptions, library and music folder (~/Music/soramado) through its own lookup.
    void start(QProcess& process, const QStringList& args) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home_->path());
        env.insert("XDG_CONFIG_HOME", home_->filePath("config"));
        env.insert("XDG_DATA_HOME", home_->filePath("data"));
        env.insert("SORAMADO_API_BASE_URL", QString::fromStdString(catalogue->apiBaseUrl()));
        env.insert("SORAMADO_CA_FILE", QString::fromStdString(catalogue->caFile()));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(SORAMADO_CLI_PATH), args);
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    bool anyFileNamed(const QString& part) const {
        QDirIterator it(musicDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            if (it.next().contains(part)) return true;
        return false;
    }
};

TEST_F(CliBinaryTest, SignalsStopTheRecordingAndLeaveNothing) {
    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {episode("ラジオ英会話 第10回", "2026-12-14")}}});
    ASSERT_EQ(cli({"subscribe", "英会話"}).code, 0);
    catalogue->setSegmentDelay(1500ms);
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        QProcess process;
        start(process, {"watch", "--quiet"});
        EXPECT_TRUE(test::waitFor([&] { return anyFileNamed("/.soramado-recording-"); }, 30s))
            << "no recording started";
        ::kill(static_cast<pid_t>(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 4);
        EXPECT_THAT(process.readAllStandardError().toStdString(), HasSubstr("stopped"));
        EXPECT_FALSE(anyFileNamed(".m4a"));
        const CliResult history = cli({"history"});
        EXPECT_THAT(history.out, HasSubstr("pending\t"));
        EXPECT_THAT(history.out, HasSubstr("\t0 tries"));
    }
}

TEST_F(CliBinaryTest, TrafficLogGoesToStandardErrorOnlyWithTrace) {
    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {}}});
    for (bool trace : {false, true}) {
        SCOPED_TRACE(trace);
        QProcess process;
        start(process, trace ? QStringList{"search", "英会話", "--trace"} : QStringList{"search", "英会話"});
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_EQ(process.readAllStandardOutput().toStdString(), "ラジオ英会話\tSITE1\t01\n");
        const std::string err = process.readAllStandardError().toStdString();
        if (trace) {
            EXPECT_THAT(err, HasSubstr("Stat 接続しました。"));
            EXPECT_THAT(err, HasSubstr("GET /radio-api/app/v1/web/ondemand/corners/new_arrivals HTTP/1.1"));
        } else {
            EXPECT_EQ(err, "");
        }
    }
}

}  // namespace
}  // namespace soramado::test
