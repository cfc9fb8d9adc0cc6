#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace soramado {

// How a child is started and waited for. The defaults: no input, output shared with this
// process, no time limit.
struct ChildOptions {
    enum class Input { Null, Inherit };
    Input input = Input::Null;
    // Where the child runs; empty for this process's current directory.
    std::filesystem::path workDir;
    // When set, standard output and error go to this file (made anew, readable by the user
    // only), except a stream read line by line below.
    std::filesystem::path logFile;
    // When set, the stream is read through a pipe and each line handed over as it ends,
    // without its "\n" (nor a "\r" before it); a last unended line comes when the stream
    // ends. Called on the waiting thread.
    std::function<void(std::string_view)> outputLine;
    std::function<void(std::string_view)> errorLine;
    // Descriptors of this process the child keeps, at the same numbers; every other one
    // opened close-on-exec stays behind.
    std::vector<int> keepOpen;
    // The child is killed and reaped once it runs longer than this...
    std::chrono::milliseconds timeLimit = std::chrono::milliseconds::max();
    // ... or once this returns true; it is asked several times a second while waiting.
    std::function<bool()> stopRequested;
};

struct ChildResult {
    enum class Outcome { Exited, NotStarted, TimedOut, Stopped };
    Outcome outcome = Outcome::NotStarted;
    // For Exited: the exit status, or 128 + the signal that ended the child.
    int exitCode = -1;
    // For NotStarted: why, as an errno value (ENOENT when there is no such program).
    int startError = 0;

    bool notFound() const;
};

// Starts argv[0] with `argv` as its argument vector (never through a shell; a name without
// "/" is looked up in PATH) and waits for it to end. The child starts with no signal blocked
// and SIGINT, SIGTERM and SIGPIPE at their defaults, whatever this process has set. Returns
// only once the child has been reaped, so none is left behind, not even on an exception
// thrown by a callback.
// The child never outlives this process, however it ends (SIGKILL and a crash included): the
// kernel sends it SIGKILL when the thread that started it ends. That thread is the one that
// called runChild and it waits here until the child is gone, so the signal only comes when
// the whole process (or that thread) has ended. Do not hand the child over to another thread.
ChildResult runChild(const std::vector<std::string>& argv, const ChildOptions& options = {});

}  // namespace soramado
