// The soramado-cli binary as a timer or a terminal starts it: settings from the environment,
// Ctrl+C and SIGTERM while ffmpeg records, the traffic log only with --trace.
#include "CliFixture.h"
#include "LoopbackHls.h"
#include "TestFiles.h"
#include "library/WatchLock.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <map>
#include <memory>

namespace soramado::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::chrono_literals;

// Runs the built binary as a separate process, so environment handling, signals and exit codes are
// those of the real executable; the home folder, the catalogue and the cli() helper come from
// CliFixture.
class CliBinaryTest : public CliFixture {
protected:
    // HOME and the XDG folders point into the test's home, so the binary finds the fixture's
    // subscriptions, library and music folder (~/Music/soramado) through its own lookup.
    void start(QProcess& process, const QStringList& args) const {
        // Variables in extraEnvironment_ replace same-named ones from the home environment.
        // start() reads the map on every call and the fixture never empties it, so a test that
        // fills it must clear it before its next case.
        QProcessEnvironment env = homeEnvironment();
        for (const auto& [name, value] : extraEnvironment_) env.insert(name, value);
        process.setProcessEnvironment(env);
        // SORAMADO_CLI_PATH is a compile-time string naming the binary of this build.
        process.start(QStringLiteral(SORAMADO_CLI_PATH), args);
        // An ASSERT inside a void helper returns only from the helper, so the calling test carries
        // on after a failed start and its later checks fail.
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    // The binary as a service manager starts it: an environment holding HOME alone.
    struct Run {
        // Stays -1 for a run that crashed or was killed after the 60 s limit, so 0 can only mean a
        // normal exit with status 0.
        int code = -1;
        std::string out;
        std::string err;
    };
    // env -i drops the whole inherited environment, so HOME is the only variable the binary sees
    // and it must find its config and data folders from HOME alone.
    Run runBare(const QStringList& command) const {
        QProcess process;
        process.start(QStringLiteral("/usr/bin/env"),
                      QStringList{QStringLiteral("-i"), QStringLiteral("HOME=") + home_->path()} + command);
        Run run;
        // A run stuck past 60 s is killed and reported, and returns code -1 with empty output so
        // the assertions that follow fail instead of hanging.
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

    // Set besides the usual for the binaries started next.
    std::map<QString, QString> extraEnvironment_;

    // Matches part anywhere in the full path and includes hidden files, so "/.soramado-recording-"
    // finds only names that begin with that prefix, because the slash must come right before it.
    bool anyFileNamed(const QString& part) const {
        QDirIterator it(musicDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            if (it.next().contains(part)) return true;
        return false;
    }
};

// One subscribed episode and a slow stream keep ffmpeg recording when the signal lands; for each
// of SIGINT and SIGTERM the run must exit with 4, leave no .m4a behind and keep the episode
// pending with 0 tries, so the stop is not counted as a failed attempt.
TEST_F(CliBinaryTest, SignalsStopTheRecordingAndLeaveNothing) {
    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {episode("ラジオ英会話 第10回", "2026-12-14")}}});
    ASSERT_EQ(cli({"subscribe", "英会話"}).code, 0);
    // 1.5 s per segment keeps the recording running long enough for the signal to arrive while
    // ffmpeg is writing.
    catalogue->setSegmentDelay(1500ms);
    // The second signal reuses the same library and only has something to record because the first
    // stopped run left the episode pending.
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        QProcess process;
        start(process, {"watch", "--quiet"});
        // The hidden in-progress file marks the moment to send the signal; if it never appears,
        // the failure is recorded but the signal is still sent so the process ends.
        EXPECT_TRUE(test::waitFor([&] { return anyFileNamed("/.soramado-recording-"); }, 30s))
            << "no recording started";
        ::kill(static_cast<pid_t>(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 4);
        EXPECT_THAT(process.readAllStandardError().toStdString(), HasSubstr("stopped"));
        // No finished or partial .m4a may exist anywhere under the music folder after the stop.
        EXPECT_FALSE(anyFileNamed(".m4a"));
        const CliResult history = cli({"history"});
        // history prints the state and the try count as tab-separated fields, so these substrings
        // check both for the one episode.
        EXPECT_THAT(history.out, HasSubstr("pending\t"));
        EXPECT_THAT(history.out, HasSubstr("\t0 tries"));
    }
}

// Each wait a run can be in before it records, with what makes it wait and what shows the run is
// in it. A stop in any of them ends the run within moments, as a stop mid-recording does.
TEST_F(CliBinaryTest, SignalsEndEveryWaitOfARunAtOnce) {
    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {episode("ラジオ英会話 第10回", "2026-12-14")}}});
    ASSERT_EQ(cli({"subscribe", "英会話"}).code, 0);
    const QString library = libraryPath();
    // Holds the lock a rival run would own during the first wait; the release step resets the
    // pointer.
    std::unique_ptr<WatchLock> otherRun;
    // API requests the catalogue had logged before the trickle began; any later request shows the
    // run has started reading the feed.
    std::size_t feedRequestsBefore = 0;
    const QString tools = home_->filePath("tools");
    const QString probing = home_->filePath("ffprobe-started");
    // Scans /proc for a process whose command line holds both "ffprobe" and the test home's path,
    // which tells a probe of the test's files apart from unrelated processes.
    const auto ffprobeReadsInHome = [&] {
        const QByteArray home = QFile::encodeName(home_->path());
        for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile cmdline("/proc/" + pid + "/cmdline");
            // A process can exit between the listing and the open; such entries are skipped.
            if (!cmdline.open(QIODevice::ReadOnly)) continue;
            const QByteArray line = cmdline.readAll();
            if (line.contains("ffprobe") && line.contains(home)) return true;
        }
        return false;
    };
    // arrange sets the wait up, waiting is given everything the run has written to standard error
    // so far and reports whether the run is in the wait, and release undoes arrange so the next
    // case starts clean.
    struct Wait {
        const char* name;
        std::function<void()> arrange;
        std::function<bool(const QString& err)> waiting;
        std::function<void()> release;
    };
    const Wait waits[] = {
        {"AnotherRunsLock",
         [&] {
             // Creates the library's folder first, then takes the lock through besideLibrary;
             // tryAcquire must succeed or the case would show nothing.
             ASSERT_TRUE(QDir().mkpath(QFileInfo(library).path()));
             otherRun = std::make_unique<WatchLock>(WatchLock::besideLibrary(library));
             ASSERT_TRUE(otherRun->tryAcquire());
         },
         [](const QString& err) { return err.contains("Waiting for it to end."); }, [&] { otherRun.reset(); }},
        {"AFeedThatTrickles",
         [&] {
             feedRequestsBefore = catalogue->apiTargets().size();
             // Slows the catalogue's API answers so a feed request is still under way when the
             // signal comes; release sets the trickle back to 0 ms.
             catalogue->setApiTrickle(500ms);
         },
         [&](const QString&) { return catalogue->apiTargets().size() > feedRequestsBefore; },
         [] { catalogue->setApiTrickle(0ms); }},
        // Files no box reading can tell, each read by the real ffprobe.
        {"TheFirstScanOfManyFiles",
         [&] {
             ASSERT_TRUE(QDir().mkpath(musicDir() + "/Old"));
             // 400 files give the first scan enough work that ffprobe is still running when the
             // signal is sent.
             for (int i = 0; i < 400; ++i) writeBytes(musicDir() + QStringLiteral("/Old/tape %1.m4a").arg(i), "tape");
         },
         [&](const QString&) { return ffprobeReadsInHome(); }, [&] { QDir(musicDir() + "/Old").removeRecursively(); }},
        // An ffprobe that never answers, beside the real ffmpeg.
        {"AnFfprobeThatHangs",
         [&] {
             ASSERT_TRUE(QDir().mkpath(tools));
             // The folder named by SORAMADO_FFMPEG_FOLDER also has to offer ffmpeg, so the real
             // one is linked in beside the script.
             QFile::link("/usr/bin/ffmpeg", tools + "/ffmpeg");
             // The script touches the marker before sleeping, so the marker's existence shows the
             // run is blocked in ffprobe; exec makes sleep replace the shell.
             writeBytes(tools + "/ffprobe", "#!/bin/sh\ntouch '" + QFile::encodeName(probing) + "'\nexec sleep 60\n");
             // Without the execute bits the run could not start the script and would never reach
             // this wait.
             ASSERT_EQ(::chmod(QFile::encodeName(tools + "/ffprobe").constData(), 0755), 0);
             // start() hands this variable to the run; release clears the whole map so later cases
             // use the usual tools.
             extraEnvironment_["SORAMADO_FFMPEG_FOLDER"] = tools;
             ASSERT_TRUE(QDir().mkpath(musicDir()));
             // One file is enough, since the first probe never returns.
             writeBytes(musicDir() + "/tape.m4a", "tape");
         },
         [&](const QString&) { return QFileInfo::exists(probing); },
         [&] {
             QFile::remove(probing);
             QFile::remove(musicDir() + "/tape.m4a");
             extraEnvironment_.clear();
         }},
    };
    // Each wait is tried with both signals, and arrange runs again every time because release
    // undoes it after each run.
    for (const Wait& wait : waits) {
        for (int signal : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(std::string(wait.name) + " " + std::to_string(signal));
            wait.arrange();
            // Standard error goes to a file rather than a pipe, so the waiting check can reread
            // all of it while the process still runs.
            QTemporaryDir errDir;
            const QString errFile = errDir.filePath("err");
            QProcess process;
            process.setStandardErrorFile(errFile);
            start(process, {"watch", "--quiet"});
            // Up to 30 s for the run to reach the wait; a false result is only recorded, and the
            // signal is still sent.
            const bool waiting =
                test::waitFor([&] { return wait.waiting(QString::fromUtf8(fileBytes(errFile))); }, 30s);
            EXPECT_TRUE(waiting) << "the run never waited there";
            ::kill(static_cast<pid_t>(process.processId()), signal);
            // Moments, not a timing: the run waited a minute and more before.
            const bool ended = process.waitForFinished(3000);
            // A run that outlives the 3 s is killed so the test does not hang, and the exit checks
            // below then fail for it.
            EXPECT_TRUE(ended) << "still running 3 s after the signal";
            if (!ended) {
                process.kill();
                process.waitForFinished(10000);
            }
            // Released only after the run has ended, so the wait was still in force when the
            // signal arrived.
            wait.release();
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(process.exitCode(), 4);
            // Whichever wait was interrupted, the stop is reported the same way and leaves no
            // in-progress file and no episode marked recording or recorded.
            EXPECT_THAT(fileBytes(errFile).toStdString(), HasSubstr("soramado-cli: stopped"));
            EXPECT_FALSE(anyFileNamed(".soramado-recording-"));
            const CliResult history = cli({"history"});
            EXPECT_THAT(history.out, Not(HasSubstr("recording\t")));
            EXPECT_THAT(history.out, Not(HasSubstr("recorded\t")));
        }
    }
}

// Both runs search the same catalogue; only --trace adds the connection line and the raw request
// line to standard error, and without it standard error must be empty.
TEST_F(CliBinaryTest, TrafficLogGoesToStandardErrorOnlyWithTrace) {
    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {}}});
    for (bool trace : {false, true}) {
        SCOPED_TRACE(trace);
        QProcess process;
        start(process, trace ? QStringList{"search", "英会話", "--trace"} : QStringList{"search", "英会話"});
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0);
        // Standard output is identical with and without --trace, so the traffic log never mixes
        // into results.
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

// The stored settings are the only route to the catalogue here, because runBare passes nothing but
// HOME.
TEST_F(CliBinaryTest, TheTimersCommandWorksWithAnEmptyEnvironmentAfterConfigSet) {
    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {episode("ラジオ英会話 第10回", "2026-12-14")}}});
    const QString cli = QStringLiteral(SORAMADO_CLI_PATH);
    // api-base-url and ca-file go through config set, so the later bare runs reach the catalogue
    // and trust its certificate.
    ASSERT_EQ(runBare({cli, "config", "set", "api-base-url", QString::fromStdString(catalogue->apiBaseUrl())}).code, 0);
    ASSERT_EQ(runBare({cli, "config", "set", "ca-file", QString::fromStdString(catalogue->caFile())}).code, 0);
    ASSERT_EQ(runBare({cli, "subscribe", "英会話"}).code, 0);

    // The unit as installed under a prefix of the test's own, its soramado-cli this build's.
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    QProcess install;
    // Installs only the systemd-units component into a temporary prefix, from the build folder
    // compiled into the test.
    install.start(QStringLiteral("cmake"),
                  {"--install", SORAMADO_BUILD_DIR, "--component", "systemd-units", "--prefix", prefix.path()});
    ASSERT_TRUE(install.waitForFinished(60000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    ASSERT_TRUE(QDir().mkpath(prefix.filePath("bin")));
    // This build's binary is linked where the installed unit expects it, under the prefix's bin
    // folder.
    ASSERT_TRUE(QFile::link(cli, prefix.filePath("bin/soramado-cli")));
    QFile unit(prefix.filePath("lib/systemd/user/soramado-watch.service"));
    ASSERT_TRUE(unit.open(QIODevice::ReadOnly));
    QStringList command;
    for (const QByteArray& line : unit.readAll().split('\n'))
        if (line.startsWith("ExecStart=")) command = QString::fromUtf8(line.mid(10)).split(u' ', Qt::SkipEmptyParts);
    // The unit must run PREFIX/bin/soramado-cli watch with no further arguments, the temporary
    // prefix having been filled in by the install.
    ASSERT_EQ(command, (QStringList{prefix.filePath("bin/soramado-cli"), "watch"}));

    // Running the unit's own command with only HOME must record the episode into
    // ~/Music/soramado/<series>/<title> (<date>).m4a, report its path and write nothing to
    // standard error.
    const Run watch = runBare(command);
    EXPECT_EQ(watch.code, 0) << watch.err;
    EXPECT_EQ(watch.out,
              "recorded: " +
                  home_->filePath("Music/soramado/ラジオ英会話/ラジオ英会話 第10回 (2026-12-14).m4a").toStdString() +
                  "\n");
    EXPECT_EQ(watch.err, "");
}

// A FIFO or a device in the subscriptions file's place must be refused before any read, by
// commands that read and write the file alike, with code 2 and a message naming its kind.
TEST_F(CliBinaryTest, ASubscriptionsFileThatIsNoFileIsRefusedAtOnce) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(subscriptionsPath()).path()));
    const QByteArray path = QFile::encodeName(subscriptionsPath());
    const struct {
        const char* name;
        const char* what;
    } cases[] = {{"Fifo", "a FIFO"}, {"DevZero", "a device"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case left, so mkfifo and link can create the path.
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

// A value with a line break would have written a second key; a file that does not load can
// still be mended with config set, and the value in force is shown again.
TEST_F(CliBinaryTest, ConfigSetTakesOneLineAndMendsAFileThatDoesNotLoad) {
    const QString cli = QStringLiteral(SORAMADO_CLI_PATH);
    const QString file = home_->filePath(".config/soramado/soramado.conf");
    // A valid file holding one key, so the later checks can see that the refused values left it
    // untouched.
    ASSERT_EQ(runBare({cli, "config", "set", "jobs", "2"}).code, 0);
    // The newline inside the value is refused with code 2, and the message shows it as <0x0A>.
    const Run injected = runBare({cli, "config", "set", "ffmpeg-folder", "/usr/bin\njobs = 9"});
    EXPECT_EQ(injected.code, 2);
    EXPECT_EQ(injected.err,
              "soramado-cli: ffmpeg-folder: \"/usr/bin<0x0A>jobs = 9\" holds a line break or another "
              "control character; a value is one line\n");
    // An api-base-url with a path or query is refused as well, and the message quotes the part
    // after the host.
    const Run path = runBare({cli, "config", "set", "api-base-url", "https://api.example.jp/elsewhere?x"});
    EXPECT_EQ(path.code, 2);
    EXPECT_EQ(path.err,
              "soramado-cli: api-base-url: \"https://api.example.jp/elsewhere?x\" is not an "
              "https://HOST[:PORT] address: it has a path (/elsewhere?x)\n");
    // After both refusals the file still holds only the first setting.
    EXPECT_EQ(fileBytes(file), "jobs = 2\n");

    // What an older version wrote for the line break: every command refuses the file.
    writeBytes(file, "jobs = 2\nffmpeg-folder = /usr/bin\njobs = 9\n");
    // A duplicate key stops the file from loading, so even a read-only command exits 2.
    EXPECT_EQ(runBare({cli, "subscriptions"}).code, 2);
    // config set still works on that file: "jobs = 2 / ffmpeg-folder / jobs = 9" becomes "jobs = 3
    // / ffmpeg-folder", with the first jobs line rewritten and the later duplicate dropped.
    const Run mended = runBare({cli, "config", "set", "jobs", "3"});
    EXPECT_EQ(mended.code, 0) << mended.err;
    EXPECT_EQ(mended.out, "jobs = 3 written to " + file.toStdString() + "\n");
    EXPECT_EQ(mended.err, "");
    EXPECT_EQ(fileBytes(file), "jobs = 3\nffmpeg-folder = /usr/bin\n");
    const Run config = runBare({cli, "config"});
    EXPECT_EQ(config.code, 0);
    EXPECT_THAT(config.out, HasSubstr("jobs\t3\tfile " + file.toStdString() + " line 1\n"));

    // A line wrong for another key stays, and is named.
    writeBytes(file, "jobs = 2\nmusic-folder = Music\n");
    const Run partly = runBare({cli, "config", "set", "jobs", "4"});
    EXPECT_EQ(partly.code, 0);
    EXPECT_EQ(partly.err, "soramado-cli: the settings still cannot be used: " + file.toStdString() +
                              " line 2: music-folder: \"Music\" is not an absolute path (or one under ~/)\n");
    EXPECT_EQ(fileBytes(file), "jobs = 4\nmusic-folder = Music\n");
}

// Output that never reached its file (a full disk) is a failure with a message, as in the GNU
// tools, whatever the command and however little it wrote.
TEST_F(CliBinaryTest, OutputThatCannotBeWrittenIsAFailure) {
    catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {}}});
    ASSERT_EQ(cli({"subscribe", "英会話"}).code, 0);
    // Every one of these commands writes to standard output, help and version text included.
    const QStringList commands[] = {
        {"history", "--json"}, {"subscriptions"}, {"subscriptions", "--json"}, {"config"},
        {"search", "英会話"},  {"--help"},        {"watch", "--help"},         {"--version"}};
    for (const QStringList& args : commands) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        QProcess process;
        // /dev/full opens fine but fails every write with ENOSPC, so the failure only shows when
        // output is written or flushed.
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        start(process, args);
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        // Every command ends with 6 and the same message, however little it wrote.
        EXPECT_EQ(process.exitCode(), 6);
        EXPECT_EQ(process.readAllStandardError().toStdString(),
                  "soramado-cli: cannot write to standard output: No space left on device\n");
    }
    // A command that failed for its own reason keeps its code and its message.
    QProcess missing;
    // unsubscribe fails first with code 1; the output failure must neither replace that code nor
    // add its own message.
    missing.setStandardOutputFile(QStringLiteral("/dev/full"));
    start(missing, {"unsubscribe", "never"});
    ASSERT_TRUE(missing.waitForFinished(30000));
    EXPECT_EQ(missing.exitCode(), 1);
    EXPECT_EQ(missing.readAllStandardError().toStdString(), "soramado-cli: not subscribed: never\n");
}

// A reader that went away: as for the GNU tools, SIGPIPE ends the program where its action is
// the default (`soramado-cli subscriptions | head -0` in a shell), and where whoever started
// it ignores SIGPIPE the failed write is reported as any other.
TEST_F(CliBinaryTest, AClosedPipeEndsItAsItEndsTheGnuTools) {
    // A subscription gives the subscriptions command a line to print, so the child has to write
    // into the closed pipe.
    ASSERT_EQ(cli({"subscribe", "英会話"}).code, 0);
    const QTemporaryDir logs;
    const QByteArray err = QFile::encodeName(logs.filePath("err"));
    const QByteArray cliPath = SORAMADO_CLI_PATH;
    // posix_spawn takes the environment as a raw array, built by hand from HOME and the two XDG
    // folders only; the byte arrays must outlive every spawn that points into them.
    const QByteArray variables[] = {"HOME=" + QFile::encodeName(home_->path()),
                                    "XDG_CONFIG_HOME=" + QFile::encodeName(home_->filePath("config")),
                                    "XDG_DATA_HOME=" + QFile::encodeName(home_->filePath("data"))};
    char* environment[] = {const_cast<char*>(variables[0].constData()), const_cast<char*>(variables[1].constData()),
                           const_cast<char*>(variables[2].constData()), nullptr};
    for (const bool ignored : {false, true}) {
        SCOPED_TRACE(ignored ? "SIGPIPE ignored" : "SIGPIPE at its default");
        int ends[2];
        // The read end is closed before spawning, so the child's first write to standard output
        // meets a pipe with no reader.
        ASSERT_EQ(::pipe(ends), 0);
        ::close(ends[0]);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The write end becomes the child's standard output and the original descriptor is closed
        // in the child; the parent closes its own copy right after spawning.
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, ends[1]);
        // Standard error goes to a file so the message can be checked after the child ends.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Whatever this test process blocks or ignores, the child starts from the defaults.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
        // POSIX applies the mask and the default-action set only when these flags are set; without
        // them the child would inherit this process's signal state.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        // The shell ignores SIGPIPE, and an ignored signal stays ignored across exec, so the
        // binary starts as it would under a parent that ignores SIGPIPE; $0 is the binary's path
        // and $@ its arguments.
        const char* shell[] = {"/bin/sh",       "-c",   "trap '' PIPE; exec \"$0\" \"$@\"", cliPath.constData(),
                               "subscriptions", nullptr};
        const char* direct[] = {cliPath.constData(), "subscriptions", nullptr};
        const char* const* argv = ignored ? shell : direct;
        pid_t child = -1;
        // The parent's write end is closed straight after the spawn, so the child holds the only
        // writer.
        const int spawned =
            posix_spawn(&child, argv[0], &actions, &attributes, const_cast<char* const*>(argv), environment);
        ::close(ends[1]);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ASSERT_EQ(spawned, 0);
        int status = 0;
        // Polls with WNOHANG, so a child that hangs fails the test after 30 s instead of blocking
        // waitpid.
        ASSERT_TRUE(test::waitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 30s));
        if (ignored) {
            ASSERT_TRUE(WIFEXITED(status)) << status;
            // With SIGPIPE ignored the write fails with EPIPE, and the binary reports it as in the
            // full-disk case, with code 6.
            EXPECT_EQ(WEXITSTATUS(status), 6);
            EXPECT_EQ(fileBytes(logs.filePath("err")), "soramado-cli: cannot write to standard output: Broken pipe\n");
        } else {
            // At the default action SIGPIPE kills the child during the write, before it prints any
            // message.
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), SIGPIPE);
            EXPECT_EQ(fileBytes(logs.filePath("err")), "");
        }
    }
}

// The bash completion as bash runs it: it asks this soramado-cli, found on PATH, and offers
// what the command table holds, the keywords followed quoted for the shell.
TEST_F(CliBinaryTest, BashCompletesFromTheBinarysTable) {
    // The keyword holds a |, so completing unsubscribe must offer it backslash-escaped.
    ASSERT_EQ(cli({"subscribe", "Jazz|ジャズ"}).code, 0);
    // Gives the --into case exactly one folder to complete to.
    ASSERT_TRUE(QDir().mkpath(home_->filePath("Radio")));
    QTemporaryDir bin;
    // The binary is linked into a fresh folder placed first on PATH, so the completion's calls to
    // soramado-cli reach this build.
    ASSERT_TRUE(QFile::link(QStringLiteral(SORAMADO_CLI_PATH), bin.filePath("soramado-cli")));
    const struct {
        QStringList words;
        std::string offered;
    } cases[] = {
        {{"soramado-cli", "wat"}, "watch\n"},
        {{"soramado-cli", "history", "--f"}, "--failed\n--ffmpeg-folder\n"},
        {{"soramado-cli", "--trace", "search", "--j"}, "--json\n"},
        {{"soramado-cli", "unsubscribe", ""}, "Jazz\\|ジャズ\n"},
        {{"soramado-cli", "config", "set", "mus"}, "music-folder\n"},
        {{"soramado-cli", "watch", "--into", home_->filePath("Ra")}, home_->filePath("Radio").toStdString() + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.join(u' ').toStdString());
        QProcess bash;
        // A fresh environment with only PATH, HOME, the XDG folders and LC_ALL set to C.UTF-8.
        QProcessEnvironment env;
        env.insert("PATH", bin.path() + ":/usr/bin:/bin");
        env.insert("HOME", home_->path());
        env.insert("XDG_CONFIG_HOME", home_->filePath("config"));
        env.insert("XDG_DATA_HOME", home_->filePath("data"));
        env.insert("LC_ALL", "C.UTF-8");
        bash.setProcessEnvironment(env);
        // Sources the completion file passed as $0, fills COMP_WORDS with the case's words and
        // COMP_CWORD with the last index (1 for "soramado-cli wat"), calls _soramado_cli and
        // prints each COMPREPLY entry on its own line.
        bash.start(QStringLiteral("/bin/bash"),
                   QStringList{"-c",
                               "source \"$0\"; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); _soramado_cli; "
                               "printf '%s\\n' \"${COMPREPLY[@]}\"",
                               QStringLiteral(SORAMADO_BASH_COMPLETION)} +
                       c.words);
        ASSERT_TRUE(bash.waitForFinished(30000));
        EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
        EXPECT_EQ(bash.readAllStandardOutput().toStdString(), c.offered);
    }
}

}  // namespace
}  // namespace soramado::test
