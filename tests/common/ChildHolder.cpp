// Writes its process id, then runs its arguments through runChild and waits for them: a
// parent for a test to kill while its child runs.
#include "common/ChildProcess.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::printf("%d\n", static_cast<int>(::getpid()));
    std::fflush(stdout);
    const std::vector<std::string> args(argv + 1, argv + argc);
    soramado::ChildOptions options;
    options.input = soramado::ChildOptions::Input::Inherit;
    return soramado::runChild(args, options).exitCode;
}
