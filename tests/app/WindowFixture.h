#pragma once

#include "CatalogueServer.h"
#include "QtPrinters.h"
#include "RecordingMessageSink.h"
#include "app/AppState.h"
#include "app/Unit1.h"
#include "desktop/RecordingNotifier.h"
#include "feed/FeedClient.h"
#include "feed/SilentTrafficLog.h"
#include "library/Library.h"
#include "library/Subscriptions.h"

#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace soramado::test {

// A window built in a temporary working directory, with VLC "installed" at a directory of
// the test's choosing and an ffmpeg stand-in in a directory of its own.
class WindowFixture : public ::testing::Test {
protected:
    QTemporaryDir work;
    QTemporaryDir ffmpegDir;
    // HOME, with the XDG folders under it: config/ and data/, as the command line finds them.
    QTemporaryDir home;
    RecordingMessageSink messages;
    SilentTrafficLog trafficLog;
    AppState state;
    std::string vlcDir = "/nonexistent-vlc";
    std::string apiBaseUrl = "https://127.0.0.1:9";
    bool apiBaseUrlIsBuiltIn = false;
    std::string caFile;
    int quitRequests = 0;
    RecordingNotifier* notifier = nullptr;
    QString sessionBus;
    QString userBus;
    // Where the window's messages go, when not to `messages`.
    MessageSink* messageSink = nullptr;
    std::chrono::milliseconds streamIoTimeout = kStreamIoTimeout;
    std::chrono::milliseconds endlessMargin = kEndlessMargin;
    std::unique_ptr<TForm1> window;

    void writeWorkFile(const QString& name, const QByteArray& bytes) {
        QFile file(work.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void installFfmpegStandIn(const QByteArray& script = "#!/bin/sh\nexit 0\n") {
        for (const char* name : {"ffmpeg", "ffplay"}) {
            QFile file(ffmpegDir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(script);
            file.close();
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }

    FormEnvironment environment() {
        FormEnvironment env;
        env.messages = messageSink != nullptr ? messageSink : &messages;
        env.trafficLog = &trafficLog;
        env.workDir = work.path();
        env.defaultFfmpegDir = ffmpegDir.path();
        env.apiBaseUrl = apiBaseUrl;
        env.apiBaseUrlIsBuiltIn = apiBaseUrlIsBuiltIn;
        env.settingsFile = QStringLiteral("/home/user/.config/soramado/soramado.conf");
        env.feedSettings.extraCaFile = caFile;
        env.vlcInstallDir = [this] { return vlcDir; };
        env.requestQuit = [this] { ++quitRequests; };
        env.notifier = notifier;
        env.streamIoTimeout = streamIoTimeout;
        env.endlessMargin = endlessMargin;
        env.subscriptionsPath = subscriptionsPath();
        env.libraryPath = libraryPath();
        env.musicDir = musicDir();
        env.sessionBus = sessionBus;
        env.userBus = userBus;
        return env;
    }

    QString subscriptionsPath() const { return Subscriptions::defaultPath(home.filePath("config")); }
    QString libraryPath() const { return Library::defaultPath(home.filePath("data")); }
    QString musicDir() const { return home.filePath("Music/soramado"); }

    TForm1& makeWindow() {
        window = std::make_unique<TForm1>(state, environment());
        return *window;
    }
    // The window made and shown.
    void showWindow() {
        makeWindow();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // The window (and a command line run by the test) asks `server`, trusting its test CA.
    void useCatalogue(const CatalogueServer& server) {
        apiBaseUrl = server.baseUrl();
        caFile = server.caFile();
    }

    // Types the keyword and presses "Search".
    void search(const QString& keyword) {
        control<QComboBox>("ComboBox1")->setCurrentText(keyword);
        control<QPushButton>("Filter")->click();
    }

    // The lines a list shows.
    QStringList rows(const char* list) {
        QStringList out;
        auto* widget = control<QListWidget>(list);
        for (int i = 0; i < widget->count(); ++i) out.append(widget->item(i)->text());
        return out;
    }

    template <typename W>
    W* control(const char* name) {
        W* widget = window->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
};

}  // namespace soramado::test
