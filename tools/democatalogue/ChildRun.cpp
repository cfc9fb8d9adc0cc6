/*
 * Runs one external program with posix_spawn and supervises it by polling. The child gets a clean
 * signal state and redirected standard streams. runChild then checks every 20 ms whether the child
 * has exited, whether the caller wants it stopped, or whether the time limit has passed. In the
 * last two cases it kills the child with SIGKILL and reaps it before returning.
 */
#include "democatalogue/ChildRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <thread>

extern char** environ;

namespace soramado::demo {

namespace {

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

// A child ended by a signal is reported as Exited with 128 plus the signal number, so SIGKILL
// gives 137.
ChildResult exitResult(int status) {
    if (WIFEXITED(status)) return {ChildResult::Outcome::Exited, WEXITSTATUS(status)};
    return {ChildResult::Outcome::Exited, 128 + WTERMSIG(status)};
}

}  // namespace

ChildResult runChild(const std::vector<std::string>& argv, const std::filesystem::path& workDir,
                     const std::filesystem::path& logFile, std::chrono::seconds limit,
                     const std::function<bool()>& stopRequested) {
    SpawnSetup setup;
    // The caller blocks SIGINT and SIGTERM to wait for them; the child must not inherit that.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    // File actions run in the order added. Standard output is opened, truncated and owner-only,
    // before the chdir below, so a relative logFile names a path in the caller's directory. The
    // dup2 then points standard error at the same file.
    posix_spawn_file_actions_addopen(&setup.actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&setup.actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&setup.actions, workDir.c_str());

    std::vector<char*> args;
    // The pointers borrow from argv's strings, which outlive the spawn; the trailing nullptr ends
    // the list.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    pid_t pid = -1;
    const int error = posix_spawnp(&pid, args[0], &setup.actions, &setup.attributes, args.data(), environ);
    // ENOENT means argv[0] was not found on PATH; any other spawn error is thrown.
    if (error == ENOENT) return {ChildResult::Outcome::NotFound};
    if (error != 0) throw std::system_error(error, std::generic_category(), "cannot start " + argv[0]);

    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return exitResult(status);
        if (done < 0 && errno != EINTR) throw std::system_error(errno, std::generic_category(), "waitpid");
        const bool stop = stopRequested && stopRequested();
        // A stop request wins over the deadline when both apply. After SIGKILL, the blocking
        // waitpid, retried on EINTR, reaps the child so no zombie is left.
        if (stop || std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return {stop ? ChildResult::Outcome::Stopped : ChildResult::Outcome::TimedOut};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace soramado::demo
