#include "cli/CliApp.h"
#include "cli/ExitCode.h"
#include "cli/TimerSchedule.h"
#include "common/StandardOutput.h"
#include "desktop/SleepInhibitor.h"
#include "startup/AppSettings.h"
#include "startup/ProcessEnvironment.h"
#include "startup/XdgPaths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <iostream>
#include <map>
#include <optional>

namespace {

std::atomic_bool stopRequested{false};
std::atomic_bool terminalResized{true};

// Only the flag is set here; the recording in progress sees it, stops ffmpeg and cleans up.
extern "C" void requestStop(int) { stopRequested.store(true); }

// The progress lines measure the terminal again before their next redraw.
extern "C" void noteResize(int) { terminalResized.store(true); }

int terminalColumns() {
    static int columns = 0;
    if (terminalResized.exchange(false)) {
        struct winsize size {};
        columns = ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
    }
    return columns;
}

}  // namespace

int main(int argc, char** argv) {
    static_assert(std::atomic_bool::is_always_lock_free);
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    struct sigaction resize {};
    resize.sa_handler = noteResize;
    sigemptyset(&resize.sa_mask);
    resize.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &resize, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("soramado"));
    // The environment is read here, once; the settings are made from it and the command line.
    const soramado::Environment environment = soramado::processEnvironment();
    soramado::cli::CliContext context{soramado::AppSettings(), std::cout, std::cerr};
    context.loadSettings = [&environment](const std::map<soramado::SettingKey, QString>& options) {
        return soramado::loadAppSettings(environment, options);
    };
    context.locateSettingsFile = [&environment] {
        return soramado::cli::SettingsFileLocation{soramado::settingsFilePath(environment),
                                                   soramado::xdg::homeDir(environment)};
    };
    // A clock for the simulated week's runs; only this front end reads it.
    if (const QString now = soramado::environmentValue(environment, "SORAMADO_TEST_NOW"); !now.isEmpty())
        context.fixedNow = QDateTime::fromString(now, Qt::ISODate);
    context.outIsTerminal = isatty(STDOUT_FILENO) == 1;
    context.terminalColumns = terminalColumns;
    context.stop = &stopRequested;
    context.timerNextRun = soramado::cli::watchTimerNextRun;
    // Read when the first recording starts: the settings are loaded by then.
    context.keepAwake = [&context] {
        return soramado::inhibitSleep(context.settings.systemBus, QStringLiteral("Recording a radio episode"));
    };
    int code = soramado::cli::runCli(argc, argv, context);
    // Output that never reached its file is a failure, whatever the command made of its work.
    if (const std::optional<QString> problem = soramado::closeStandardOutput()) {
        std::cerr << "soramado-cli: cannot write to standard output: " << problem->toStdString() << '\n';
        if (code == 0) code = soramado::cli::toInt(soramado::cli::ExitCode::OutputFailure);
    }
    return code;
}
