#include "playback/ChildProcess.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

}  // namespace

ChildProcess::ChildProcess(const QString& program, const QStringList& args, Input input) {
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
    pid_t pid = -1;
    // glibc reports a failed exec (missing file, no permission) as posix_spawn's result.
    if (posix_spawnp(&pid, argv[0], &files.actions, nullptr, argv.data(), environ) == 0) pid_ = pid;
}

ChildProcess::~ChildProcess() {
    wait();
}

void ChildProcess::wait() {
    if (pid_ <= 0) return;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

}  // namespace soramado
