// Tool runs against a stand-in program that writes out how it was started.
#include "ArgvDumpRun.h"
#include "playback/RecordingThread.h"
#include "playback/ToolArguments.h"
#include "playback/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace soramado {
namespace {

using test::ArgvDumpRun;

// A feed value built to break shell quoting or option parsing, together with the output file name
// that recordArgs is expected to derive from the title.
struct HostileCase {
    const char* name;
    QString url;
    QString title;
    QString fileName;
};

// Names each parameterised case in test output instead of printing its QStrings.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class RecordArgsReachTheProgram : public ::testing::TestWithParam<HostileCase> {};

// Each feed value arrives as exactly one argument, unchanged, whatever it holds.
TEST_P(RecordArgsReachTheProgram, OneArgumentPerValue) {
    const HostileCase& c = GetParam();
    ArgvDumpRun run;
    // This two-argument recordArgs shows the defaults in the expected list: a read timeout of
    // 30000000 microseconds (30 s), the protocol whitelist, no video, the AAC bitstream filter
    // with a stream copy, and a single title tag.
    ASSERT_TRUE(RunToolShown(ArgvDumpRun::program(), recordArgs(c.url, c.title)));
    // The URL follows -i as a single argument even when it looks like an option, and the output
    // file name always comes last.
    EXPECT_EQ(run.args(), (QStringList{"-y",
                                       "-http_seekable",
                                       "0",
                                       "-rw_timeout",
                                       "30000000",
                                       "-protocol_whitelist",
                                       "http,https,tcp,tls,crypto",
                                       "-i",
                                       c.url,
                                       "-loglevel",
                                       "level+info",
                                       "-nostats",
                                       "-vn",
                                       "-bsf",
                                       "aac_adtstoasc",
                                       "-acodec",
                                       "copy",
                                       "-metadata",
                                       "title=" + c.title,
                                       c.fileName}));
}

// The derived file name turns double quotes, slashes, colons and backslashes into underscores and
// keeps single quotes. A name that starts with a dash gets a "./" prefix so ffmpeg cannot read it
// as an option. A 300-character title is cut to 83 characters before ".m4a" is added.
INSTANTIATE_TEST_SUITE_P(
    Hostile, RecordArgsReachTheProgram,
    ::testing::Values(HostileCase{"SpacesAndQuotes", "https://127.0.0.1/a b/\"q\" 'r'.m3u8?x=1&y=$(id)",
                                  "He said \"hi\" 'there'", "He said _hi_ 'there'.m4a"},
                      HostileCase{"SlashesAndColons", "https://127.0.0.1:8443/x.m3u8", "AC/DC: Live \\ 1",
                                  "AC_DC_ Live _ 1.m4a"},
                      HostileCase{"LeadingDash", "-i", "-y -f null", "./-y -f null.m4a"},
                      HostileCase{"LongJapanese", "https://127.0.0.1/長い.m3u8", QString(300, QChar(0x3042)),
                                  QString(83, QChar(0x3042)) + ".m4a"}));

// Each address is appended as the last argument, after the caller's base arguments, the timeout
// and the whitelist, however it is quoted.
TEST(ToolRun, FfplayGetsItsBaseArgumentsAndOneAddressEachTime) {
    const QStringList base{"-loglevel", "quiet"};
    for (const QString& url :
         {QStringLiteral("https://127.0.0.1/one two.m3u8"), QStringLiteral("https://127.0.0.1/\"three\".m3u8")}) {
        ArgvDumpRun run;
        ASSERT_TRUE(RunToolShown(ArgvDumpRun::program(), ffplayArgs(base, url)));
        EXPECT_EQ(run.args(), (base + QStringList{"-rw_timeout", "30000000", "-protocol_whitelist",
                                                  "http,https,tcp,tls,crypto", url}));
    }
}

// RunToolShown starts the program in this process's current directory and returns only after the
// program ends, which is why the record already exists when the call returns.
TEST(ToolRun, RunsInTheCurrentDirectoryAndWaits) {
    QTemporaryDir workDir;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(workDir.path()));
    ArgvDumpRun shown;
    // The result is checked only after the previous directory is restored, so a failed start
    // cannot leave later tests running inside the temporary folder.
    const bool started = RunToolShown(ArgvDumpRun::program(), {});
    QDir::setCurrent(previous);
    ASSERT_TRUE(started);
    EXPECT_TRUE(shown.ran());  // written before the run returned
    // The paths are compared in canonical form because the temporary path may contain symbolic
    // links that the child's working directory has resolved.
    EXPECT_EQ(shown.workingDirectory(), QDir(workDir.path()).canonicalPath());
}

// RunToolHidden gives the program /dev/null as standard input and still passes its arguments
// through.
TEST(ToolRun, HiddenRunReadsNothingFromThisProcess) {
    ArgvDumpRun hidden;
    ASSERT_TRUE(RunToolHidden(ArgvDumpRun::program(), {"x"}));
    EXPECT_TRUE(hidden.stdinWasDevNull());
    EXPECT_EQ(hidden.args(), QStringList{"x"});
}

// Five programs that cannot start: a missing file, a script without execute permission, a
// directory, an empty name, and a bare name that matches no program. Both run forms must return
// false for each one.
TEST(ToolRun, ProgramsThatCannotStartAreReported) {
    QTemporaryDir dir;
    const QString notExecutable = dir.filePath("ffmpeg");
    QFile file(notExecutable);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexit 0\n");
    file.close();
    for (const QString& program :
         {dir.filePath("missing"), notExecutable, dir.path(), QString(), QStringLiteral("soramado-no-such-program")}) {
        SCOPED_TRACE(program.toStdString());
        EXPECT_FALSE(RunToolShown(program, {}));
        EXPECT_FALSE(RunToolHidden(program, {}));
    }
}

// `false` exits with status 1. The result only reports whether the program started, so it is still
// true; the bare name also shows that programs are looked up by name.
TEST(ToolRun, ExitCodeIsNotAFailure) { EXPECT_TRUE(RunToolShown(QStringLiteral("false"), {})); }

// Waits a bounded time for a callback that another thread fires.
template <typename T>
bool arrives(std::future<T>& future) {
    return future.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
}

TEST(RecordingThread, FinishedIsCalledOnTheWorkerWithTheOutcome) {
    ArgvDumpRun run;
    QTemporaryDir dir;
    RecordingRequest request;
    request.ffmpegPath = ArgvDumpRun::program();
    request.streamUrl = QStringLiteral("http://127.0.0.1:9/a.m3u8");
    request.directory = dir.path();
    request.fileName = QStringLiteral("out.m4a");
    request.tags = {{QStringLiteral("title"), QStringLiteral("T")}};
    std::promise<std::pair<bool, RecordingOutcome>> finished;
    auto result = finished.get_future();
    const auto caller = QThread::currentThread();
    // The first callback handles an exec error and resolves the promise with false, so an
    // unexpected start failure fails the onWorker check instead of leaving the wait to time out.
    StartRecordingThread(request, {[&] {
                                       finished.set_value({false, {}});
                                   },
                                   [&](const RecordingOutcome& outcome) {
                                       // Records whether finished ran on a thread other than the
                                       // one that started the recording.
                                       finished.set_value({QThread::currentThread() != caller, outcome});
                                   }});
    ASSERT_TRUE(arrives(result));
    const auto [onWorker, outcome] = result.get();
    EXPECT_TRUE(onWorker) << "finished came on the caller's thread";
    EXPECT_TRUE(run.stdinWasDevNull());
    // ffmpeg writes into a private folder, reached through its descriptor, never the final name.
    const QStringList args = run.args();
    ASSERT_FALSE(args.isEmpty());
    // Every argument except the last matches recordArgs for this request; each tag becomes one
    // -metadata key=value pair.
    EXPECT_EQ(args.mid(0, args.size() - 1),
              (QStringList{"-y", "-http_seekable", "0", "-rw_timeout", "30000000", "-protocol_whitelist",
                           "http,https,tcp,tls,crypto", "-i", "http://127.0.0.1:9/a.m3u8", "-loglevel", "level+info",
                           "-nostats", "-vn", "-bsf", "aac_adtstoasc", "-acodec", "copy", "-metadata", "title=T"}));
    // The last argument is matched by pattern because the descriptor number differs from run to
    // run.
    const QRegularExpression temporaryName(QStringLiteral("^/proc/self/fd/[0-9]+/recording\\.m4a$"));
    EXPECT_TRUE(temporaryName.match(args.last()).hasMatch()) << args.last().toStdString();
    // The stand-in wrote nothing: nothing is kept, the temporary file included.
    EXPECT_EQ(outcome.status, RecordingOutcome::Status::Failed);
    EXPECT_EQ(outcome.reason, QStringLiteral("the file holds no audio"));
    // filePath still names the intended final file in the directory, even though nothing was kept.
    EXPECT_EQ(outcome.filePath, QDir(dir.path()).absoluteFilePath("out.m4a"));
    // The private folder is gone as well, so the directory holds nothing at all.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// When ffmpeg cannot be executed, only execError fires, and nothing is created in the target
// directory.
TEST(RecordingThread, MissingProgramCallsExecErrorOnly) {
    QTemporaryDir dir;
    std::promise<void> execError;
    auto result = execError.get_future();
    // Atomic because finished would run on the worker thread while this thread reads the count.
    std::atomic<int> finishedCalls{0};
    RecordingRequest request;
    request.ffmpegPath = QStringLiteral("/nonexistent/ffmpeg");
    request.streamUrl = QStringLiteral("http://127.0.0.1:9/a.m3u8");
    request.directory = dir.path();
    request.fileName = QStringLiteral("out.m4a");
    StartRecordingThread(request, {[&] { execError.set_value(); }, [&](const RecordingOutcome&) { ++finishedCalls; }});
    ASSERT_TRUE(arrives(result));
    // The worker returns right after execError; give a wrong second callback time to show.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(finishedCalls.load(), 0);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// With the five-argument form, a 2500 ms limit becomes 2500000 microseconds for -rw_timeout. The
// tags follow in the order given, each as its own -metadata pair, and progress set to true adds
// "-progress pipe:1" just before the output path.
TEST(ToolArguments, RecordingWithTagsProgressAndItsOwnTimeLimit) {
    EXPECT_EQ(recordArgs("https://127.0.0.1/x.m3u8", {{"title", "T"}, {"album", "S"}, {"date", "2026-12-14"}},
                         "/music/S/T.part-abc123.m4a", std::chrono::milliseconds(2500), true),
              (QStringList{"-y",
                           "-http_seekable",
                           "0",
                           "-rw_timeout",
                           "2500000",
                           "-protocol_whitelist",
                           "http,https,tcp,tls,crypto",
                           "-i",
                           "https://127.0.0.1/x.m3u8",
                           "-loglevel",
                           "level+info",
                           "-nostats",
                           "-vn",
                           "-bsf",
                           "aac_adtstoasc",
                           "-acodec",
                           "copy",
                           "-metadata",
                           "title=T",
                           "-metadata",
                           "album=S",
                           "-metadata",
                           "date=2026-12-14",
                           "-progress",
                           "pipe:1",
                           "/music/S/T.part-abc123.m4a"}));
}

}  // namespace
}  // namespace soramado
