// The real soramado binary on an X display of its own, worked with the mouse as a user works
// it: its caption and icon as the window system sees them, the session bus it must not start,
// and a SIGTERM that comes during a recording.
#include "CatalogueServer.h"
#include "LoopbackHls.h"
#include "ProcessTable.h"
#include "QtPrinters.h"
#include "VirtualDisplay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

using namespace soramado::test;
using namespace std::chrono_literals;

namespace {

const QString kCaption = QStringLiteral("そらまど聞き逃しプログラムサーチアプリ");

// dbus-daemons started with `display` in their environment: buses started for a program
// on that display, which nothing else uses.
QList<int> busesOfDisplay(const QString& display) {
    QList<int> found;
    const QByteArray wanted = "DISPLAY=" + display.toLatin1() + '\0';
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(entry));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "dbus-daemon") continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(entry));
        if (environ.open(QIODevice::ReadOnly) && ('\0' + environ.readAll()).contains('\0' + wanted))
            found.append(entry.toInt());
    }
    return found;
}

class WindowBinary : public ::testing::Test {
protected:
    VirtualDisplay display;
    QTemporaryDir tmp;
    QProcess app;

    void SetUp() override {
        ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
        for (const char* dir : {"work", "home", "runtime"}) ASSERT_TRUE(QDir(tmp.path()).mkpath(dir));
        QFile::setPermissions(path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void TearDown() override {
        if (app.state() == QProcess::NotRunning) return;
        app.kill();
        app.waitForFinished(10000);
    }

    QString path(const QString& name) const { return QDir(tmp.path()).filePath(name); }

    // As on a desktop: the xcb platform at scale 1, no session bus, boxes as stderr lines.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"WAYLAND_DISPLAY", "QT_SCALE_FACTOR", "DBUS_SESSION_BUS_ADDRESS"})
            env.remove(QString::fromLatin1(name));
        env.insert("DISPLAY", display.name());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QT_ENABLE_HIGHDPI_SCALING", "0");
        env.insert("HOME", path("home"));
        env.insert("XDG_RUNTIME_DIR", path("runtime"));
        env.insert("SORAMADO_VLC_DIR", "/nonexistent-vlc");
        env.insert("SORAMADO_MESSAGES", "stderr");
        return env;
    }

    void start(const QProcessEnvironment& env) {
        app.setProcessEnvironment(env);
        app.setWorkingDirectory(path("work"));
        app.start(QStringLiteral(SORAMADO_BINARY), {});
        ASSERT_TRUE(app.waitForStarted(10000));
    }

    // The X id of the window once it is shown, or empty after a minute.
    QString waitForWindow() const {
        for (int i = 0; i < 600 && app.state() == QProcess::Running; ++i) {
            const QString found = display.run(
                "xdotool", {"search", "--onlyvisible", "--pid", QString::number(app.processId()), "--name", "."});
            if (!found.trimmed().isEmpty()) return found.split('\n').first().trimmed();
            QThread::msleep(100);
        }
        return {};
    }

    void click(const QString& window, int x, int y, int clicks = 1) const {
        display.run("xdotool", {"mousemove", "--window", window, QString::number(x), QString::number(y), "click",
                                "--repeat", QString::number(clicks), "--delay", "80", "1"});
    }

    // SIGTERM, as a service manager or `kill` sends it; true when the window ended with 0.
    bool terminate() {
        ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
        return app.waitForFinished(30000) && app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0;
    }
};

TEST_F(WindowBinary, ItsOwnCaptionAndIconAndNoSessionBusOfItsOwn) {
    ASSERT_TRUE(QFileInfo::exists("/usr/bin/dbus-launch")) << "dbus-launch (dbus-x11) is what would start a bus";
    start(environment());
    const QString window = waitForWindow();
    ASSERT_FALSE(window.isEmpty()) << app.readAllStandardError().toStdString();

    EXPECT_EQ(display.run("xprop", {"-id", window, "_NET_WM_NAME"}).trimmed(),
              "_NET_WM_NAME(UTF8_STRING) = \"" + kCaption + "\"");
    // The icon is set once the window has been painted.
    QString icon;
    EXPECT_TRUE(waitFor(
        [&] {
            icon = display.run("xprop", {"-id", window, "-len", "8", "_NET_WM_ICON"});
            return icon.startsWith("_NET_WM_ICON(CARDINAL) = ");
        },
        10s))
        << icon.toStdString();

    EXPECT_TRUE(terminate()) << app.readAllStandardError().toStdString();
    const QList<int> buses = busesOfDisplay(display.name());
    EXPECT_TRUE(buses.isEmpty()) << "a session bus was started and left running";
    EXPECT_FALSE(QFileInfo::exists(path("home/.dbus/session-bus")));
    for (const int pid : buses) ::kill(pid, SIGTERM);
}

TEST_F(WindowBinary, SigtermDuringARecordingStopsItAndLeavesTheFolderAsItWas) {
    LoopbackHls stream(8, 2);
    stream.stallSegmentsFrom(1);
    CatalogueServer api;
    api.setOneEpisode(stream.playlistUrl().toStdString(), 8);
    const QString work = path("work");
    for (const auto& [name, bytes] :
         {std::pair{"keys.txt", "Tone\n"}, {"Evening Tone_ 440_Hz.m4a", "an earlier one"}}) {
        QFile file(QDir(work).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QProcessEnvironment env = environment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + path("no-bus"));
    env.insert("SORAMADO_API_BASE_URL", QString::fromStdString(api.baseUrl()));
    env.insert("SORAMADO_CA_FILE", QString::fromStdString(api.caFile()));
    start(env);
    const QString window = waitForWindow();
    ASSERT_FALSE(window.isEmpty()) << app.readAllStandardError().toStdString();

    // "Search" with the keyword from keys.txt, the series, "Record", the episode: the window
    // handles each in turn, so every click lands on what the one before it showed.
    click(window, 333, 45);
    click(window, 150, 90, 2);
    click(window, 790, 366);
    click(window, 150, 361, 2);
    // ffmpeg is found by the stream it reads: the address names a port of this test's own.
    const QByteArray streamUrl = stream.playlistUrl().toUtf8();
    ASSERT_TRUE(
        waitFor([&] { return processesMentioning(streamUrl).size() == 1 && stream.segmentRequests() >= 2; }, 60s))
        << app.readAllStandardError().toStdString();

    EXPECT_TRUE(terminate()) << app.readAllStandardError().toStdString();
    EXPECT_TRUE(processesMentioning(streamUrl).isEmpty()) << "ffmpeg outlived the window";
    EXPECT_EQ(QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"Evening Tone_ 440_Hz.m4a", "keys.txt"}));
    QFile earlier(QDir(work).filePath("Evening Tone_ 440_Hz.m4a"));
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "an earlier one");
    // No message came: a stop is no failure. (The rest of standard error is the traffic log.)
    const QString log = QString::fromUtf8(app.readAllStandardError());
    for (const QString& line : log.split('\n'))
        EXPECT_FALSE(line.startsWith("message: ") || line.startsWith("error: ")) << line.toStdString();
}

}  // namespace
