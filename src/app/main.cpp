#include "app/AppState.h"
#include "app/ApplicationIcon.h"
#include "app/ClassicPalette.h"
#include "app/FirstPaint.h"
#include "app/HandlerGuard.h"
#include "app/QtMessageSink.h"
#include "app/StderrMessageSink.h"
#include "app/TerminationSignals.h"
#include "app/Unit1.h"
#include "common/StandardOutput.h"
#include "desktop/DbusNotifier.h"
#include "feed/StderrTrafficLog.h"
#include "startup/SessionBus.h"
#include "startup/SystemEnvironment.h"
#include "startup/WindowCommandLine.h"

#include <QApplication>
#include <QSessionManager>
#include <QStyleFactory>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// Exceptions must not cross Qt's event loop: whatever leaves an event is reported here and
// the loop goes on, as the window's handlers do.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv, soramado::MessageSink& messages)
        : QApplication(argc, argv), messages_(messages) {}

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            soramado::reportCurrentException(messages_);
            return false;
        }
    }

private:
    soramado::MessageSink& messages_;
};

bool hasDisplay() {
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Qt (its accessibility bridge included) finds the session bus through DBUS_SESSION_BUS_ADDRESS;
// without it, libdbus would start a bus of its own through X11 ("autolaunch") and leave it
// running after the window has gone. The per-user bus is taken when there is one; otherwise
// an address that can never exist (/dev/null is no directory) turns the bus off. `found` is
// the session bus sessionBusAddress found, empty when none.
void keepToTheSessionBusThatIs(const QString& found) {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return;
    const QString address = found.isEmpty() ? QStringLiteral("unix:path=/dev/null/soramado-no-session-bus") : found;
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toLocal8Bit());
}

}  // namespace

int main(int argc, char** argv) {
    const soramado::CommandLineAnswer answer = soramado::answerCommandLine({argv + std::min(argc, 1), argv + argc});
    if (!answer.openWindow) {
        std::fputs(answer.out.c_str(), stdout);
        std::fputs(answer.err.c_str(), stderr);
        // Help that never reached its file is no success (the command line's code for it).
        if (const std::optional<QString> problem = soramado::closeStandardOutput()) {
            std::fprintf(stderr, "soramado: cannot write to standard output: %s\n", problem->toLocal8Bit().constData());
            return answer.exitCode == 0 ? soramado::kOutputFailureExitCode : answer.exitCode;
        }
        return answer.exitCode;
    }
    if (!hasDisplay()) {
        std::fputs(
            "soramado needs a graphical display, and none was found (DISPLAY and WAYLAND_DISPLAY are unset).\n"
            "On a machine without one, start it under a virtual display:\n"
            "    xvfb-run -a soramado\n",
            stderr);
        return 1;
    }

    const QString sessionBus = soramado::sessionBusAddress(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                                                           qEnvironmentVariable("XDG_RUNTIME_DIR"));
    keepToTheSessionBusThatIs(sessionBus);

    soramado::QtMessageSink boxes;
    soramado::StderrMessageSink lines;
    const bool unattended = qgetenv("SORAMADO_MESSAGES") == "stderr";
    soramado::MessageSink& messages = unattended ? static_cast<soramado::MessageSink&>(lines) : boxes;
    GuardedApplication app(argc, argv, messages);
    // No display name: Qt would add it to the caption, which is the window's own text alone.
    // Boxes are titled with the application's name.
    QApplication::setApplicationName(QStringLiteral("soramado"));
    QApplication::setDesktopFileName(QStringLiteral("soramado"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Message boxes and pop-ups in the window's colours too, whatever the desktop theme.
    QApplication::setPalette(soramado::classicWindowsPalette());

    soramado::StderrTrafficLog trafficLog;
    soramado::FormEnvironment environment;
    try {
        // A settings file that cannot be used is reported, and nothing runs on part of it.
        environment = soramado::FormEnvironment(soramado::systemEnvironment());
    } catch (...) {
        soramado::reportCurrentException(messages);
        return 2;
    }
    environment.messages = &messages;
    environment.trafficLog = &trafficLog;
    environment.requestQuit = [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); };
    soramado::DbusNotifier notifier(sessionBus);
    environment.notifier = &notifier;
    // The user's systemd is on the per-user bus; a session bus of another kind (one started
    // for an X11 session) has none, so that one is only the second choice.
    environment.userBus = soramado::sessionBusAddress(QString(), qEnvironmentVariable("XDG_RUNTIME_DIR"));
    if (environment.userBus.isEmpty()) environment.userBus = sessionBus;
    soramado::TerminationSignals termination;

    // Nothing is kept between runs: the state starts from its initial values every time.
    soramado::AppState state;
    try {
        soramado::TForm1 window(state, environment);
        // A quit that cannot ask (a signal, the end of the desktop session) stops the
        // recordings as a failed one ends, and waits for them: no ffmpeg and no temporary
        // file outlives the window.
        QObject::connect(&termination, &soramado::TerminationSignals::received, &window, [&window] {
            window.stopRecordings();
            QApplication::quit();
        });
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                         [&window](QSessionManager&) { window.stopRecordings(); });
        QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, [&window] { window.stopRecordings(); });
        window.show();
        // The icon comes once the window is on the screen: reading its pictures (Qt looks through
        // every image plugin first) and the icon themes takes longer than building the window.
        soramado::afterFirstPaint(&window, [] { QApplication::setWindowIcon(soramado::applicationIcon()); });
        if (answer.openRecordings) window.showRecordings();
        window.lookForNotices();
        QApplication::exec();
    } catch (...) {
        // A window that could not be built ends the program after its message, still with 0.
        soramado::reportCurrentException(messages);
    }
    return 0;
}
