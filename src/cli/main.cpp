#include "cli/CliApp.h"
#include "startup/ProcessEnvironment.h"

#include <QCoreApplication>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <iostream>
#include <map>

namespace {

std::atomic_bool stopRequested{false};

// Only the flag is set here; the recording in progress sees it, stops ffmpeg and cleans up.
extern "C" void requestStop(int) { stopRequested.store(true); }

}  // namespace

int main(int argc, char** argv) {
    static_assert(std::atomic_bool::is_always_lock_free);
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("soramado"));
    // The environment is read here, once; the settings are made from it and the command line.
    const soramado::Environment environment = soramado::processEnvironment();
    soramado::cli::CliContext context{soramado::cli::CliSettings(), std::cout, std::cerr};
    context.loadSettings = [&environment](const std::map<soramado::SettingKey, QString>& options) {
        return soramado::cli::CliSettings::load(environment, options);
    };
    context.outIsTerminal = isatty(STDOUT_FILENO) == 1;
    context.stop = &stopRequested;
    const int code = soramado::cli::runCli(argc, argv, context);
    std::cout.flush();
    return code;
}
