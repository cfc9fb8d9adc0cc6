#include "common/ChildProcess.h"

#include "common/UniqueFd.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <optional>
#include <utility>

namespace soramado {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kPollInterval = std::chrono::milliseconds(20);
// A line longer than this is handed over in pieces, so a child that never ends a line cannot
// make this process hold all it writes.
constexpr std::size_t kMaxLine = 64 * 1024;
// Reads of 4 KiB per stream and turn while the child runs, and once it has ended: enough for
// whatever a pipe can hold.
constexpr int kReadsPerTurn = 16;
constexpr int kReadsAtEnd = 256;

// One stream read through a pipe, cut into lines.
class LineReader {
public:
    explicit LineReader(std::function<void(std::string_view)> onLine) : onLine_(std::move(onLine)) {}

    bool wanted() const { return static_cast<bool>(onLine_); }
    bool open() const { return readEnd_.get() >= 0; }
    int fd() const { return readEnd_.get(); }

    // Makes the pipe; returns the errno value on failure, else 0.
    int makePipe() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return errno;
        readEnd_.reset(ends[0]);
        writeEnd_.reset(ends[1]);
        ::fcntl(readEnd_.get(), F_SETFL, ::fcntl(readEnd_.get(), F_GETFL) | O_NONBLOCK);
        return 0;
    }
    int writeEnd() const { return writeEnd_.get(); }
    void closeWriteEnd() { writeEnd_.reset(); }

    // Reads what is there now, at most `chunks` reads, so that a child that writes without a
    // pause still leaves time to check the limits. At the end of the stream the last unended
    // line is handed over.
    void readAvailable(int chunks) {
        std::array<char, 4096> chunk;
        while (open() && chunks-- > 0) {
            const ssize_t got = ::read(readEnd_.get(), chunk.data(), chunk.size());
            if (got > 0) {
                take(std::string_view(chunk.data(), static_cast<std::size_t>(got)));
                continue;
            }
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && errno == EAGAIN) return;
            finish();
        }
    }

    // Closes the stream and hands over its last unended line. Once the child has ended, what
    // it wrote is read first, but a stream still held open by a program it started is not
    // waited for.
    void finish() {
        readEnd_.reset();
        if (!pending_.empty()) deliver(pending_);
        pending_.clear();
    }

private:
    void take(std::string_view bytes) {
        while (!bytes.empty()) {
            const auto end = bytes.find('\n');
            if (end == std::string_view::npos) {
                pending_.append(bytes);
                while (pending_.size() >= kMaxLine) {
                    const std::string piece = pending_.substr(0, kMaxLine);
                    pending_.erase(0, kMaxLine);
                    deliver(piece);
                }
                return;
            }
            pending_.append(bytes.substr(0, end));
            bytes.remove_prefix(end + 1);
            const std::string line = std::move(pending_);
            pending_.clear();
            deliver(line);
        }
    }

    void deliver(std::string_view line) {
        if (line.ends_with('\r')) line.remove_suffix(1);
        onLine_(line);
    }

    std::function<void(std::string_view)> onLine_;
    UniqueFd readEnd_;
    UniqueFd writeEnd_;
    std::string pending_;
};

ChildResult exited(int status) {
    ChildResult result;
    result.outcome = ChildResult::Outcome::Exited;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

ChildResult notStarted(int error) {
    ChildResult result;
    result.startError = error;
    return result;
}

// Owns a started child until it has been reaped; a child still running when this goes out
// of scope (a callback threw) is killed first.
class RunningChild {
public:
    explicit RunningChild(pid_t pid) : pid_(pid) {}
    ~RunningChild() {
        if (pid_ > 0) killAndReap();
    }
    RunningChild(const RunningChild&) = delete;
    RunningChild& operator=(const RunningChild&) = delete;

    // The status once ended, else nothing.
    std::optional<int> poll() {
        int status = 0;
        pid_t done = -1;
        do {
            done = ::waitpid(pid_, &status, WNOHANG);
        } while (done < 0 && errno == EINTR);
        if (done != pid_) return std::nullopt;
        pid_ = -1;
        return status;
    }

    int wait() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return status;
    }

    void killAndReap() {
        ::kill(pid_, SIGKILL);
        wait();
    }

private:
    pid_t pid_;
};

// What the child does between fork and exec, all of it prepared before the fork: the child
// of a process with threads may make only async-signal-safe calls until it execs.
struct ChildSetup {
    pid_t parent = -1;
    bool nullInput = true;
    const char* logFile = nullptr;
    int outputPipe = -1;
    int errorPipe = -1;
    const char* workDir = nullptr;
    const int* keepOpen = nullptr;
    std::size_t keepOpenCount = 0;
    char* const* argv = nullptr;
    // The write end of a close-on-exec pipe that takes the errno value of a failed start.
    int report = -1;
    sigset_t noSignals;
};

[[noreturn]] void failInChild(const ChildSetup& setup, int error) {
    ssize_t written = -1;
    do {
        written = ::write(setup.report, &error, sizeof error);
    } while (written < 0 && errno == EINTR);
    ::_exit(127);
}

// `fd` as `target`, open across exec.
bool moveTo(int fd, int target) {
    if (fd == target) return ::fcntl(fd, F_SETFD, 0) == 0;
    return ::dup2(fd, target) == target;
}

[[noreturn]] void becomeChild(const ChildSetup& setup) {
    // The kernel kills the child once the thread that forked it ends, whatever ends it (a
    // SIGKILL included). A parent that died before this took hold is seen in getppid().
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != setup.parent) ::_exit(127);
    for (int number = 1; number < NSIG; ++number) {
        struct sigaction current {};
        if (number == SIGKILL || number == SIGSTOP || ::sigaction(number, nullptr, &current) != 0) continue;
        const bool handled = current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN;
        if (!handled && number != SIGINT && number != SIGTERM && number != SIGPIPE) continue;
        struct sigaction defaults {};
        defaults.sa_handler = SIG_DFL;
        ::sigaction(number, &defaults, nullptr);
    }
    if (setup.nullInput) {
        const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (input < 0 || !moveTo(input, STDIN_FILENO)) failInChild(setup, errno);
    }
    if (setup.logFile != nullptr) {
        const int log = ::open(setup.logFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (log < 0 || !moveTo(log, STDOUT_FILENO) || !moveTo(STDOUT_FILENO, STDERR_FILENO)) failInChild(setup, errno);
    }
    if (setup.outputPipe >= 0 && !moveTo(setup.outputPipe, STDOUT_FILENO)) failInChild(setup, errno);
    if (setup.errorPipe >= 0 && !moveTo(setup.errorPipe, STDERR_FILENO)) failInChild(setup, errno);
    for (std::size_t i = 0; i < setup.keepOpenCount; ++i)
        if (::fcntl(setup.keepOpen[i], F_SETFD, 0) != 0) failInChild(setup, errno);
    if (setup.workDir != nullptr && ::chdir(setup.workDir) != 0) failInChild(setup, errno);
    // The forked child has one thread, so the process-wide mask is this thread's alone.
    ::sigprocmask(SIG_SETMASK, &setup.noSignals, nullptr);  // NOLINT(concurrency-mt-unsafe)
    // glibc's execvp searches PATH on the stack, without taking a lock; and the forked child
    // has one thread, whatever the parent runs.
    ::execvp(setup.argv[0], setup.argv);  // NOLINT(concurrency-mt-unsafe)
    failInChild(setup, errno);
}

}  // namespace

bool ChildResult::notFound() const { return outcome == Outcome::NotStarted && startError == ENOENT; }

ChildResult runChild(const std::vector<std::string>& argv, const ChildOptions& options) {
    if (argv.empty() || argv.front().empty()) return notStarted(ENOENT);

    LineReader output(options.outputLine);
    LineReader error(options.errorLine);
    for (LineReader* reader : {&output, &error})
        if (reader->wanted())
            if (const int failed = reader->makePipe()) return notStarted(failed);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return notStarted(errno);
    UniqueFd reportRead(report[0]);
    UniqueFd reportWrite(report[1]);

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    ChildSetup setup;
    setup.parent = ::getpid();
    setup.nullInput = options.input == ChildOptions::Input::Null;
    setup.logFile = options.logFile.empty() ? nullptr : options.logFile.c_str();
    setup.outputPipe = output.writeEnd();
    setup.errorPipe = error.writeEnd();
    setup.workDir = options.workDir.empty() ? nullptr : options.workDir.c_str();
    setup.keepOpen = options.keepOpen.data();
    setup.keepOpenCount = options.keepOpen.size();
    setup.argv = args.data();
    setup.report = reportWrite.get();
    sigemptyset(&setup.noSignals);

    // With every signal blocked, no handler of this process can run in the child before it
    // has put the handlers back to their defaults.
    sigset_t all;
    sigfillset(&all);
    sigset_t previous;
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t pid = ::fork();
    if (pid == 0) becomeChild(setup);
    const int forkError = errno;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (pid < 0) return notStarted(forkError);
    RunningChild child(pid);
    output.closeWriteEnd();
    error.closeWriteEnd();
    reportWrite.reset();
    // The report pipe closes at a successful exec; before that, the child writes why it failed.
    int startError = 0;
    ssize_t got = -1;
    do {
        got = ::read(reportRead.get(), &startError, sizeof startError);
    } while (got < 0 && errno == EINTR);
    if (got == sizeof startError) {
        child.wait();
        return notStarted(startError);
    }

    const bool limited = options.timeLimit != std::chrono::milliseconds::max();
    const bool watched = output.open() || error.open() || options.stopRequested || limited;
    if (!watched) return exited(child.wait());

    const auto started = Clock::now();
    for (;;) {
        std::array<pollfd, 2> fds{};
        nfds_t count = 0;
        for (LineReader* reader : {&output, &error})
            if (reader->open()) fds[count++] = {reader->fd(), POLLIN, 0};
        ::poll(fds.data(), count, static_cast<int>(kPollInterval.count()));
        output.readAvailable(kReadsPerTurn);
        error.readAvailable(kReadsPerTurn);

        if (const auto status = child.poll()) {
            output.readAvailable(kReadsAtEnd);
            error.readAvailable(kReadsAtEnd);
            output.finish();
            error.finish();
            return exited(*status);
        }
        ChildResult result;
        if (options.stopRequested && options.stopRequested()) result.outcome = ChildResult::Outcome::Stopped;
        else if (limited &&
                 std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started) >= options.timeLimit)
            result.outcome = ChildResult::Outcome::TimedOut;
        else continue;
        child.killAndReap();
        return result;
    }
}

}  // namespace soramado
