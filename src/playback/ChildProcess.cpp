/*
 * Starts a program with posix_spawnp and owns it until it is reaped. The constructor turns the
 * program and arguments into file-name bytes, may point standard input at /dev/null, and with
 * Output::Lines sends standard output and error into close-on-exec pipes whose read ends it keeps.
 * readLinesAndWait takes those read ends over, polls them in 100 ms rounds, hands each line to its
 * handler, and sends SIGTERM and later SIGKILL once `stop` returns true. wait() closes any read
 * end still held, reaps the child and clears pid_, so the destructor's own wait() does nothing
 * after an earlier one.
 */
#include "playback/ChildProcess.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Passed to posix_spawnp, so the child gets this process's environment.
extern char** environ;

namespace soramado {
namespace {

// posix_spawn's attribute and file-action objects, released on every path.
struct SpawnFileActions {
    SpawnFileActions() { posix_spawn_file_actions_init(&actions); }
    ~SpawnFileActions() { posix_spawn_file_actions_destroy(&actions); }
    SpawnFileActions(const SpawnFileActions&) = delete;
    SpawnFileActions& operator=(const SpawnFileActions&) = delete;
    posix_spawn_file_actions_t actions;
};

// Both ends close on exec, so no other child started meanwhile keeps a pipe open.
struct Pipe {
    Pipe() {
        // On failure both ends stay -1, which ok() reports and the destructor skips.
        if (pipe2(fds, O_CLOEXEC) != 0) fds[0] = fds[1] = -1;
    }
    ~Pipe() {
        for (int fd : fds)
            if (fd >= 0) close(fd);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    bool ok() const { return fds[0] >= 0; }
    // Only the read end is handed over; the write end is closed when the Pipe goes out of scope
    // after spawning, so this process holds no write end and a read sees end of file once the
    // child closes its copies.
    int takeReadEnd() {
        const int fd = fds[0];
        fds[0] = -1;
        return fd;
    }
    int fds[2] = {-1, -1};
};

// Splits what arrives on one pipe into lines.
struct LineSplitter {
    int fd = -1;
    QByteArray pending;
    const std::function<void(const QByteArray&)>* handler = nullptr;

    // For example, "a\r\nb" delivers "a" and keeps "b" pending until more bytes arrive or finish()
    // is called.
    void feed(const char* bytes, ssize_t count) {
        pending.append(bytes, count);
        qsizetype end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line.endsWith('\r')) line.chop(1);
            deliver(line);
        }
    }
    // Delivers a last line that has no line end, then closes the descriptor and sets it to -1; the
    // read loop ends once both splitters reach -1.
    void finish() {
        if (!pending.isEmpty()) deliver(pending);
        pending.clear();
        if (fd >= 0) close(fd);
        fd = -1;
    }
    void deliver(const QByteArray& line) const {
        // An empty handler drops the line.
        if (*handler) (*handler)(line);
    }
};

}  // namespace

ChildProcess::ChildProcess(const QString& program, const QStringList& args, Input input, Output output) {
    // With no program, pid_ stays -1, so started() is false and wait() returns a default
    // ChildExit.
    if (program.isEmpty()) return;
    std::vector<std::string> storage;
    storage.reserve(static_cast<std::size_t>(args.size()) + 1);
    storage.push_back(QFile::encodeName(program).toStdString());
    for (const QString& arg : args) storage.push_back(QFile::encodeName(arg).toStdString());
    std::vector<char*> argv;
    argv.reserve(storage.size() + 1);
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);

    SpawnFileActions files;
    if (input == Input::Null &&
        posix_spawn_file_actions_addopen(&files.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0)
        return;
    Pipe out, err;
    if (output == Output::Lines) {
        if (!out.ok() || !err.ok() ||
            posix_spawn_file_actions_adddup2(&files.actions, out.fds[1], STDOUT_FILENO) != 0 ||
            posix_spawn_file_actions_adddup2(&files.actions, err.fds[1], STDERR_FILENO) != 0)
            return;
    }
    pid_t pid = -1;
    // glibc reports a failed exec (missing file, no permission) as posix_spawn's result.
    if (posix_spawnp(&pid, argv[0], &files.actions, nullptr, argv.data(), environ) != 0) return;
    pid_ = pid;
    if (output == Output::Lines) {
        outFd_ = out.takeReadEnd();
        errFd_ = err.takeReadEnd();
    }
}

ChildProcess::~ChildProcess() {
    wait();
}

ChildExit ChildProcess::wait() {
    // The read ends are closed before waiting, so a child writing into a pipe that nobody reads
    // gets a write error instead of blocking while it is waited for.
    for (int* fd : {&outFd_, &errFd_}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
    if (pid_ <= 0) return {};
    int status = 0;
    pid_t reaped = -1;
    while ((reaped = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    // Cleared even when waitpid failed, so no later call waits on the same pid.
    pid_ = -1;
    ChildExit result;
    if (reaped < 0) return result;
    result.exited = WIFEXITED(status);
    result.code = result.exited ? WEXITSTATUS(status) : 0;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

ChildExit ChildProcess::readLinesAndWait(const LineHandlers& handlers, const std::function<bool()>& stop) {
    using Clock = std::chrono::steady_clock;
    // The splitters now own the descriptors; clearing the members keeps wait() from closing them a
    // second time.
    LineSplitter splitters[2] = {{outFd_, {}, &handlers.out}, {errFd_, {}, &handlers.err}};
    outFd_ = errFd_ = -1;
    bool terminated = false;
    Clock::time_point terminatedAt;
    bool killed = false;
    char buffer[4096];
    while (splitters[0].fd >= 0 || splitters[1].fd >= 0) {
        if (pid_ > 0 && !terminated && stop && stop()) {
            kill(pid_, SIGTERM);
            terminated = true;
            terminatedAt = Clock::now();
        }
        // The 5-second grace period runs from the SIGTERM; SIGKILL is sent at most once.
        if (terminated && !killed && Clock::now() - terminatedAt > std::chrono::seconds(5)) {
            kill(pid_, SIGKILL);
            killed = true;
        }
        pollfd fds[2];
        nfds_t count = 0;
        for (const LineSplitter& s : splitters)
            if (s.fd >= 0) fds[count++] = {s.fd, POLLIN, 0};
        // Short rounds, so that a stop request is seen even while the program is silent.
        if (poll(fds, count, 100) < 0 && errno != EINTR) break;
        for (nfds_t i = 0; i < count; ++i) {
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            // With two descriptors at most, a descriptor that is not the first splitter's must be
            // the second's.
            LineSplitter& s = splitters[0].fd == fds[i].fd ? splitters[0] : splitters[1];
            const ssize_t got = read(s.fd, buffer, sizeof buffer);
            if (got > 0) s.feed(buffer, got);
            else if (got == 0 || errno != EINTR) s.finish();
        }
    }
    // Closes descriptors left open when poll failed; splitters that already finished have nothing
    // pending and fd -1, so this does nothing for them.
    for (LineSplitter& s : splitters) s.finish();
    return wait();
}

}  // namespace soramado
