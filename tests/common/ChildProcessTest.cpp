// Children started through /bin/sh with an argument vector, so each case says in one line
// what the child does.
#include "common/ChildProcess.h"

#include <QTemporaryDir>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace soramado {
namespace {

using namespace std::chrono_literals;
using Outcome = ChildResult::Outcome;

// Runs `script` with /bin/sh -c, so each case can state what its child does in one shell line.
std::vector<std::string> shell(const std::string& script) { return {"/bin/sh", "-c", script}; }

// Returns the whole text of the file at `path`. It is empty while the file is missing or not yet
// written, and the stop test relies on that.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// True once `pid` names no process at all, not even a zombie waiting to be reaped.
bool gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

struct ExitCase {
    const char* name;
    std::string script;
    int exitCode;
};

// Lets gtest name each parameter by its case name in test names and failure messages.
void PrintTo(const ExitCase& c, std::ostream* out) { *out << c.name; }

class ChildExit : public ::testing::TestWithParam<ExitCase> {};

// A shell killed by signal N is reported as Exited with 128 + N, so SIGKILL (9) gives 137 and
// SIGTERM (15) gives 143.
TEST_P(ChildExit, GivesTheExitCodeOrOneHundredTwentyEightPlusTheSignal) {
    const ChildResult result = runChild(shell(GetParam().script));
    EXPECT_EQ(result.outcome, Outcome::Exited);
    EXPECT_EQ(result.exitCode, GetParam().exitCode);
}

INSTANTIATE_TEST_SUITE_P(Statuses, ChildExit,
                         ::testing::Values(ExitCase{"Zero", "exit 0", 0}, ExitCase{"Three", "exit 3", 3},
                                           ExitCase{"Killed", "kill -KILL $$", 137},
                                           ExitCase{"Terminated", "kill -TERM $$", 143}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(ChildProcess, ProgramsThatCannotStartAreNotStarted) {
    QTemporaryDir dir;
    const std::string notExecutable = dir.filePath("tool").toStdString();
    std::ofstream(notExecutable) << "#!/bin/sh\nexit 0\n";
    struct Case {
        std::vector<std::string> argv;
        int startError;
    };
    // An empty argument vector and an empty program name both count as not found. A file without
    // execute permission and a directory give EACCES, for which notFound() is false.
    const Case cases[] = {
        {{"soramado-no-such-program"}, ENOENT},
        {{dir.filePath("missing").toStdString()}, ENOENT},
        {{}, ENOENT},
        {{""}, ENOENT},
        {{notExecutable}, EACCES},
        {{dir.path().toStdString()}, EACCES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv.empty() ? "<no argv>" : c.argv.front());
        const ChildResult result = runChild(c.argv);
        EXPECT_EQ(result.outcome, Outcome::NotStarted);
        EXPECT_EQ(result.startError, c.startError);
        EXPECT_EQ(result.notFound(), c.startError == ENOENT);
    }
}

TEST(ChildProcess, TimeLimitKillsAndReapsTheChild) {
    std::vector<std::string> lines;
    ChildOptions options;
    options.outputLine = [&](std::string_view line) { lines.emplace_back(line); };
    options.timeLimit = 300ms;
    const auto started = std::chrono::steady_clock::now();
    // The shell writes its pid and then execs sleep, so the line read is the pid of the sleeping
    // process that must be killed and reaped.
    const ChildResult result = runChild(shell("echo $$; exec sleep 60"), options);
    EXPECT_EQ(result.outcome, Outcome::TimedOut);
    // The sleep would last 60 s, so ending well under 30 s shows runChild killed it at the 300 ms
    // limit rather than waiting for it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s) << "waited for the child instead of killing it";
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(gone(std::stoi(lines[0])));
}

TEST(ChildProcess, StopRequestKillsAndReapsTheChild) {
    QTemporaryDir dir;
    const std::string pidFile = dir.filePath("pid").toStdString();
    ChildOptions options;
    // This becomes true only once the shell has written its pid, so the stop is requested only
    // after the child exists.
    options.stopRequested = [&] { return !readFile(pidFile).empty(); };
    const ChildResult result = runChild(shell("echo $$ > " + pidFile + "; exec sleep 60"), options);
    EXPECT_EQ(result.outcome, Outcome::Stopped);
    EXPECT_TRUE(gone(std::stoi(readFile(pidFile))));
}

TEST(ChildProcess, ACallbackThatThrowsLeavesNoChildBehind) {
    ChildOptions options;
    pid_t pid = 0;
    options.outputLine = [&](std::string_view line) {
        pid = std::stoi(std::string(line));
        throw std::runtime_error("enough");
    };
    // The exception leaves runChild, but by then the child must already be killed and reaped.
    EXPECT_THROW(runChild(shell("echo $$; exec sleep 60"), options), std::runtime_error);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(gone(pid));
}

TEST(ChildProcess, LinesOfBothStreamsArriveApartAndWhole) {
    std::vector<std::string> output;
    std::vector<std::string> errors;
    ChildOptions options;
    options.outputLine = [&](std::string_view line) { output.emplace_back(line); };
    options.errorLine = [&](std::string_view line) { errors.emplace_back(line); };
    // A CR before an LF is dropped, an empty line is kept, and the last line arrives even though
    // no newline ends it. The stderr line goes only to errorLine.
    const ChildResult result = runChild(
        shell(R"(printf 'progress=continue\nout_time=1\r\n\n'; printf 'bad input\n' >&2; printf 'progress=end')"),
        options);
    EXPECT_EQ(result.outcome, Outcome::Exited);
    EXPECT_THAT(output, ::testing::ElementsAre("progress=continue", "out_time=1", "", "progress=end"));
    EXPECT_THAT(errors, ::testing::ElementsAre("bad input"));
}

TEST(ChildProcess, AnEndlessLineArrivesInPieces) {
    std::vector<std::size_t> sizes;
    ChildOptions options;
    options.outputLine = [&](std::string_view line) { sizes.push_back(line.size()); };
    // 150000 bytes with no newline arrive as two pieces of 65536 and a rest of 150000 - 131072 =
    // 18928.
    runChild(shell("head -c 150000 /dev/zero | tr '\\0' x"), options);
    EXPECT_THAT(sizes, ::testing::ElementsAre(65536u, 65536u, 18928u));
}

TEST(ChildProcess, LogFileTakesWhatIsNotReadByLines) {
    QTemporaryDir dir;
    const std::string log = dir.filePath("log.txt").toStdString();
    std::ofstream(log) << "old text\n";
    std::vector<std::string> errors;
    ChildOptions options;
    options.logFile = log;
    options.errorLine = [&](std::string_view line) { errors.emplace_back(line); };
    runChild(shell("echo out; echo err >&2"), options);
    // With errorLine set, only stdout reaches the log, and the earlier text is gone, so the file
    // is written from its start.
    EXPECT_EQ(readFile(log), "out\n");
    EXPECT_THAT(errors, ::testing::ElementsAre("err"));

    // Made anew, the file is the user's alone.
    std::filesystem::remove(log);
    options.errorLine = nullptr;
    runChild(shell("echo out; echo err >&2"), options);
    // With no errorLine, both streams go to the log.
    EXPECT_EQ(readFile(log), "out\nerr\n");
    struct stat status {};
    ASSERT_EQ(::stat(log.c_str(), &status), 0);
    // A log file created anew gets mode 0600.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST(ChildProcess, RunsInTheWorkDirectoryWithInputFromDevNull) {
    QTemporaryDir dir;
    std::vector<std::string> lines;
    ChildOptions options;
    options.workDir = dir.path().toStdString();
    options.outputLine = [&](std::string_view line) { lines.emplace_back(line); };
    // pwd -P prints the resolved path, hence the comparison with the canonical form of the
    // temporary folder.
    runChild(shell("pwd -P; readlink /proc/self/fd/0"), options);
    EXPECT_THAT(lines,
                ::testing::ElementsAre(std::filesystem::canonical(dir.path().toStdString()).string(), "/dev/null"));
}

// A caller that waits for signals with them blocked must not pass that on.
TEST(ChildProcess, TheChildStartsWithNoSignalBlocked) {
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigset_t previous;
    // SIGTERM is blocked in this thread before the child starts. Had the child inherited that
    // mask, the shell would survive its own kill and exit with 0.
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &previous), 0);
    const ChildResult result = runChild(shell("kill -TERM $$; exit 0"));
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    EXPECT_EQ(result.exitCode, 143);
}

TEST(ChildProcess, TheChildKeepsOnlyTheDescriptorsItIsGiven) {
    // Both descriptors are close-on-exec, so only keepOpen can carry one into the child. The child
    // prints each of the two that it can still see.
    const int kept = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int other = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(kept, 0);
    ASSERT_GE(other, 0);
    std::vector<std::string> lines;
    ChildOptions options;
    options.keepOpen = {kept};
    options.outputLine = [&](std::string_view line) { lines.emplace_back(line); };
    const std::string script = "for fd in " + std::to_string(kept) + " " + std::to_string(other) +
                               "; do test -e /proc/self/fd/$fd && echo $fd; done; exit 0";
    runChild(shell(script), options);
    ::close(kept);
    ::close(other);
    EXPECT_THAT(lines, ::testing::ElementsAre(std::to_string(kept)));
}

// This process adopts what its children leave behind while the test runs, so that it can
// see how an orphan ended.
class Adopter {
public:
    // As subreaper, this process becomes the parent of any orphaned descendant, so it can waitpid
    // for a grandchild and read how it ended.
    Adopter() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~Adopter() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
    Adopter(const Adopter&) = delete;
    Adopter& operator=(const Adopter&) = delete;

    // The wait status of adopted `pid` once it ended within `limit`; nothing when it still runs.
    static std::optional<int> endOf(pid_t pid, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // Checks at least once, then every 20 ms until the limit. WNOHANG keeps each check from
        // blocking on a process that still runs.
        do {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) return status;
            std::this_thread::sleep_for(20ms);
        } while (std::chrono::steady_clock::now() < deadline);
        return std::nullopt;
    }
};

TEST(ChildProcess, TheChildDiesWithAParentThatIsKilled) {
    Adopter adopter;
    std::vector<std::string> lines;
    std::mutex guard;
    ChildOptions options;
    options.outputLine = [&](std::string_view line) {
        const std::lock_guard lock(guard);
        lines.emplace_back(line);
    };
    // The holder writes its pid, then its child (started through runChild) writes its own.
    auto holder = std::async(std::launch::async, [&] {
        // The holder runs in its own process. Its first line is its pid and the second comes from
        // the shell it starts, so `options` gathers both pids.
        return runChild({CHILD_HOLDER_PATH, "/bin/sh", "-c", "echo $$; exec sleep 60"}, options);
    });
    std::vector<std::string> pids;
    // Waits up to 500 × 20 ms = 10 s for both pids.
    for (int turn = 0; turn < 500 && pids.size() < 2; ++turn) {
        std::this_thread::sleep_for(20ms);
        const std::lock_guard lock(guard);
        pids = lines;
    }
    ASSERT_EQ(pids.size(), 2u) << "the holder and its child never started";
    const pid_t parent = std::stoi(pids[0]);
    const pid_t child = std::stoi(pids[1]);
    ASSERT_EQ(::kill(parent, SIGKILL), 0);
    ASSERT_EQ(holder.wait_for(30s), std::future_status::ready);
    // The killed holder shows as 128 + SIGKILL = 137.
    EXPECT_EQ(holder.get().exitCode, 128 + SIGKILL);

    const std::optional<int> end = Adopter::endOf(child, 10s);
    // A grandchild still running after 10 s is killed and reaped here, so the test leaves no
    // process behind before it fails.
    if (!end) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    ASSERT_TRUE(end) << "the child outlived its parent";
    // The orphan must have ended by SIGKILL, not by exiting on its own.
    EXPECT_TRUE(WIFSIGNALED(*end) && WTERMSIG(*end) == SIGKILL) << *end;
}

}  // namespace
}  // namespace soramado
