#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace soramado::demo {

struct ChildResult {
    enum class Outcome { Exited, NotFound, TimedOut, Stopped };
    Outcome outcome;
    int exitCode = -1;  // for Exited: the exit status, or 128 + signal
};

// Runs `argv` (argv[0] looked up in PATH, no shell) in `workDir` with stdin from /dev/null
// and stdout and stderr into `logFile`, with a default signal mask. Waits at most `limit`;
// `stopRequested` is polled meanwhile. On time-out or stop the child is killed and reaped.
ChildResult runChild(const std::vector<std::string>& argv, const std::filesystem::path& workDir,
                     const std::filesystem::path& logFile, std::chrono::seconds limit,
                     const std::function<bool()>& stopRequested);

}  // namespace soramado::demo
