// The soramado-cli binary as a timer or a terminal starts it: settings from the environment,
// Ctrl+C and SIGTERM while ffmpeg records, the traffic log only with --trace.
#include "CliFixture.h"
#include "LoopbackHls.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <sys/stat.h>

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

    // The binary as a service manager starts it: an environment holding HOME alone.
    struct Run {
        int code = -1;
        std::string out;
        std::string err;
    };
    Run runBare(const QStringList& command) const {
        QProcess process;
        process.start(QStringLiteral("/usr/bin/env"),
                      QStringList{QStringLiteral("-i"), QStringLiteral("HOME=") + home_->path()} + command);
        Run run;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished(10000);
            ADD_FAILURE() << "still running after 60 s: " << command.join(u' ').toStdString();
            return run;
        }
        run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = process.readAllStandardOutput().toStdString();
        run.err = process.readAllStandardError().toStdString();
        return run;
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

TEST_F(CliBinaryTest, TheTimersCommandWorksWithAnEmptyEnvironmentAfterConfigSet) {
    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {episode("ラジオ英会話 第10回", "2026-12-14")}}});
    const QString cli = QStringLiteral(SORAMADO_CLI_PATH);
    ASSERT_EQ(runBare({cli, "config", "set", "api-base-url", QString::fromStdString(catalogue->apiBaseUrl())}).code, 0);
    ASSERT_EQ(runBare({cli, "config", "set", "ca-file", QString::fromStdString(catalogue->caFile())}).code, 0);
    ASSERT_EQ(runBare({cli, "subscribe", "英会話"}).code, 0);

    // The unit as installed under a prefix of the test's own, its soramado-cli this build's.
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    QProcess install;
    install.start(QStringLiteral("cmake"),
                  {"--install", SORAMADO_BUILD_DIR, "--component", "systemd-units", "--prefix", prefix.path()});
    ASSERT_TRUE(install.waitForFinished(60000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    ASSERT_TRUE(QDir().mkpath(prefix.filePath("bin")));
    ASSERT_TRUE(QFile::link(cli, prefix.filePath("bin/soramado-cli")));
    QFile unit(prefix.filePath("lib/systemd/user/soramado-watch.service"));
    ASSERT_TRUE(unit.open(QIODevice::ReadOnly));
    QStringList command;
    for (const QByteArray& line : unit.readAll().split('\n'))
        if (line.startsWith("ExecStart=")) command = QString::fromUtf8(line.mid(10)).split(u' ', Qt::SkipEmptyParts);
    ASSERT_EQ(command, (QStringList{prefix.filePath("bin/soramado-cli"), "watch"}));

    const Run watch = runBare(command);
    EXPECT_EQ(watch.code, 0) << watch.err;
    EXPECT_EQ(watch.out,
              "recorded: " +
                  home_->filePath("Music/soramado/ラジオ英会話/ラジオ英会話 第10回 (2026-12-14).m4a").toStdString() +
                  "\n");
    EXPECT_EQ(watch.err, "");
}

TEST_F(CliBinaryTest, ASubscriptionsFileThatIsNoFileIsRefusedAtOnce) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(subscriptionsPath()).path()));
    const QByteArray path = QFile::encodeName(subscriptionsPath());
    const struct {
        const char* name;
        const char* what;
    } cases[] = {{"Fifo", "a FIFO"}, {"DevZero", "a device"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(subscriptionsPath());
        if (std::string(c.name) == "Fifo") ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
        else ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), subscriptionsPath()));
        for (const QStringList& args :
             {QStringList{"subscriptions"}, QStringList{"subscribe", "x"}, QStringList{"watch"}}) {
            QProcess process;
            start(process, args);
            ASSERT_TRUE(process.waitForFinished(30000)) << args.front().toStdString();
            EXPECT_EQ(process.exitCode(), 2);
            EXPECT_EQ(process.readAllStandardError().toStdString(),
                      "soramado-cli: " + subscriptionsPath().toStdString() + " is " + c.what +
                          ", not a file; it was not read\n");
        }
    }
}

}  // namespace
}  // namespace soramado::test
