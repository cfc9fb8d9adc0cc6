/*
 * Answers the window's arguments. No arguments opens the window, and one known option given alone
 * prints help or the version, or opens the Recordings window as well. Anything else is refused
 * with exit code 2 and the usage line on standard error.
 */
#include "startup/WindowCommandLine.h"

namespace soramado {

namespace {

const char kUsage[] = "usage: soramado [--recordings | --help | --version]";

const char kHelp[] =
    "usage: soramado [--recordings | --help | --version]\n"
    "\n"
    "Finds catch-up radio programmes, then plays or records them. soramado reads keys.txt\n"
    "and ffmpegdir.txt in the directory it is started from, and records there.\n"
    "\n"
    "      --recordings  open the Recordings window too: what was recorded, what is due,\n"
    "                    failed or missed, and the switch for recording in the background\n"
    "  -h, --help        show this help and exit\n"
    "  -v, --version     show the version and exit\n"
    "\n"
    "Environment: SORAMADO_API_BASE_URL, SORAMADO_CA_FILE (the radio web API and extra trusted\n"
    "roots), SORAMADO_VLC_DIR (where libvlc is), SORAMADO_MESSAGES=stderr (messages as lines\n"
    "on standard error instead of boxes). Qt's own options are taken from its environment\n"
    "variables, e.g. QT_QPA_PLATFORM and QT_SCALE_FACTOR.\n";

bool isKnown(const std::string& argument) {
    return argument == "--help" || argument == "-h" || argument == "--version" || argument == "-v" ||
           argument == "--recordings";
}

}  // namespace

CommandLineAnswer answerCommandLine(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return {};
    if (arguments.size() == 1) {
        const std::string& only = arguments.front();
        // Help and version end the program with code 0 and never open the window.
        if (only == "--help" || only == "-h") return {false, 0, kHelp, {}};
        if (only == "--version" || only == "-v") return {false, 0, "soramado " SORAMADO_VERSION "\n", {}};
        // --recordings keeps openWindow true and also sets the fifth field, openRecordings.
        if (only == "--recordings") return {true, 0, {}, {}, true};
    }
    // The first unknown argument is the one named: {"--help", "--bogus"} reports --bogus.
    for (const std::string& argument : arguments) {
        if (!isKnown(argument))
            return {false, 2, {}, "soramado: unknown argument \"" + argument + "\"; " + kUsage + "\n"};
    }
    // Reached only when two or more arguments are all known, e.g. {"-h", "-v"} or "--help" given
    // twice.
    return {false, 2, {}, std::string("soramado: each option goes alone; ") + kUsage + "\n"};
}

}  // namespace soramado
