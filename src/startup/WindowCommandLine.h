#pragma once

#include <string>
#include <vector>

namespace soramado {

// What the window's command line asks for: --recordings, which opens the Recordings window
// with the main window (the desktop entry's action), or --help and --version (and -h, -v),
// which print and end the program before any display is needed. Each goes alone; anything
// else is refused.
struct CommandLineAnswer {
    bool openWindow = true;
    int exitCode = 0;
    std::string out;  // for standard output
    std::string err;  // for standard error
    bool openRecordings = false;
};

// The exit code when the answer could not be written to standard output (a full disk): the
// command line's code for the same fault.
inline constexpr int kOutputFailureExitCode = 6;

// `arguments` without the program name.
CommandLineAnswer answerCommandLine(const std::vector<std::string>& arguments);

}  // namespace soramado
