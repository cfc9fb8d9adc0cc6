#include "common/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <optional>
#include <utility>

extern char** environ;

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

// posix_spawn's attribute and file-action objects, released on every path.
struct SpawnSetup {
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    SpawnSetup() {
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_init(&actions);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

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
        readEnd_ = Fd(ends[0]);
        writeEnd_ = Fd(ends[1]);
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
    Fd readEnd_;
    Fd writeEnd_;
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

}  // namespace

bool ChildResult::notFound() const { return outcome == Outcome::NotStarted && startError == ENOENT; }

ChildResult runChild(const std::vector<std::string>& argv, const ChildOptions& options) {
    if (argv.empty() || argv.front().empty()) return notStarted(ENOENT);

    SpawnSetup setup;
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int number : {SIGINT, SIGTERM, SIGPIPE}) sigaddset(&defaults, number);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    posix_spawn_file_actions_t* actions = &setup.actions;
    if (options.input == ChildOptions::Input::Null)
        posix_spawn_file_actions_addopen(actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!options.logFile.empty()) {
        posix_spawn_file_actions_addopen(actions, STDOUT_FILENO, options.logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(actions, STDOUT_FILENO, STDERR_FILENO);
    }
    LineReader output(options.outputLine);
    LineReader error(options.errorLine);
    for (auto [reader, fd] : {std::pair{&output, STDOUT_FILENO}, std::pair{&error, STDERR_FILENO}}) {
        if (!reader->wanted()) continue;
        if (const int failed = reader->makePipe()) return notStarted(failed);
        posix_spawn_file_actions_adddup2(actions, reader->writeEnd(), fd);
    }
    if (!options.workDir.empty()) posix_spawn_file_actions_addchdir_np(actions, options.workDir.c_str());

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    pid_t pid = -1;
    // glibc reports a failed exec (missing file, no permission) as posix_spawn's result.
    if (const int failed = posix_spawnp(&pid, args[0], actions, &setup.attributes, args.data(), environ))
        return notStarted(failed);
    RunningChild child(pid);
    output.closeWriteEnd();
    error.closeWriteEnd();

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
