// The one settings value both front ends load: where each file is, where ffmpeg is and why not,
// the session bus, and the API address with whether it is the built-in one.
#include "QtPrinters.h"
#include "TestFiles.h"
#include "startup/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace soramado::test {
namespace {

class AppSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(tools()));
        for (const char* program : {"ffmpeg", "ffprobe"}) {
            const QString path = QDir(tools()).filePath(QLatin1String(program));
            writeBytes(path, "#!/bin/sh\n");
            QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }
    QString home() const { return dir.filePath(QStringLiteral("home")); }
    QString tools() const { return dir.filePath(QStringLiteral("tools")); }
    // A home with no settings file and a PATH with no ffmpeg, plus `extra`.
    Environment environment(const Environment& extra = {}) const {
        Environment e = extra;
        e["HOME"] = home().toStdString();
        e.emplace("PATH", dir.filePath(QStringLiteral("empty")).toStdString());
        return e;
    }
    QTemporaryDir dir;
};

TEST_F(AppSettingsTest, FilesFoldersBusAndTheBuiltInAddress) {
    const AppSettings settings = loadAppSettings(environment(
        {{"XDG_DATA_HOME", dir.filePath("data").toStdString()}, {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/bus"}}));
    EXPECT_EQ(settings.settingsFile, home() + "/.config/soramado/soramado.conf");
    EXPECT_EQ(settings.subscriptionsPath, home() + "/.config/soramado/subscriptions.txt");
    EXPECT_EQ(settings.libraryPath, dir.filePath("data") + "/soramado/library.sqlite3");
    EXPECT_EQ(settings.musicDir, home() + "/Music/soramado");
    EXPECT_EQ(settings.home, home());
    EXPECT_EQ(settings.jobs, 2);
    EXPECT_EQ(settings.sessionBus, "unix:path=/run/bus");
    EXPECT_TRUE(settings.apiBaseUrlIsBuiltIn);
    ASSERT_TRUE(settings.resolved);
    EXPECT_EQ(settings.apiBaseUrl, settings.resolved->apiBaseUrl());

    const AppSettings given = loadAppSettings(environment({{"SORAMADO_API_BASE_URL", "https://radio.example:8443"}}),
                                              {{SettingKey::Jobs, QStringLiteral("5")}});
    EXPECT_EQ(given.apiBaseUrl, "https://radio.example:8443");
    EXPECT_FALSE(given.apiBaseUrlIsBuiltIn);
    EXPECT_EQ(given.jobs, 5);
    EXPECT_EQ(given.sessionBus, "");
}

TEST_F(AppSettingsTest, FfmpegInItsFolderElseOnPathElseWhyNot) {
    struct Case {
        const char* name;
        Environment extra;
        QString ffmpeg;
        QString ffprobe;
        QString problem;
    };
    const std::string folder = tools().toStdString();
    const std::string elsewhere = dir.filePath("elsewhere").toStdString();
    const Case cases[] = {
        {"InTheFolder", {{"SORAMADO_FFMPEG_FOLDER", folder}}, tools() + "/ffmpeg", tools() + "/ffprobe", ""},
        {"OnPath", {{"PATH", "/nowhere:" + folder}}, tools() + "/ffmpeg", tools() + "/ffprobe", ""},
        {"Nowhere",
         {},
         "",
         "",
         "ffmpeg is not on PATH: install it (apt install ffmpeg) or name its folder with soramado-cli config set "
         "ffmpeg-folder DIR"},
        {"NotInTheFolderNamed",
         {{"SORAMADO_FFMPEG_FOLDER", elsewhere}},
         "",
         "",
         QString::fromStdString(
             "ffmpeg is neither in " + elsewhere +
             " (ffmpeg-folder) nor on PATH: install it (apt install ffmpeg) or correct ffmpeg-folder")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AppSettings settings = loadAppSettings(environment(c.extra));
        EXPECT_EQ(settings.ffmpegPath, c.ffmpeg);
        EXPECT_EQ(settings.ffprobePath, c.ffprobe);
        EXPECT_EQ(settings.ffmpegProblem, c.problem);
    }
}

}  // namespace
}  // namespace soramado::test
