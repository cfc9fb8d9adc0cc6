#pragma once

#include <string>
#include <vector>

namespace soramado {

// What the window's command line asks for. The window takes no arguments of its own: only
// --help and --version (and -h, -v), which print and end the program before any display is
// needed; anything else is refused.
struct CommandLineAnswer {
    bool openWindow = true;
    int exitCode = 0;
    std::string out;  // for standard output
    std::string err;  // for standard error
};

// The exit code when the answer could not be written to standard output (a full disk): the
// command line's code for the same fault.
inline constexpr int kOutputFailureExitCode = 6;

// `arguments` without the program name.
CommandLineAnswer answerCommandLine(const std::vector<std::string>& arguments);

}  // namespace soramado
