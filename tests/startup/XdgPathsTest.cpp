// Where the XDG rules put things, with HOME and the XDG variables pointed into a temporary
// folder.

#include "LibraryTesting.h"
#include "QtPrinters.h"
#include "TestFiles.h"
#include "library/Library.h"
#include "library/Subscriptions.h"
#include "startup/XdgPaths.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace soramado {
namespace {

using test::writeBytes;

// Each case gets its own temporary folder holding home/.config, and `env` starts with HOME
// pointing at that home.
class XdgPathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        home = dir.filePath(QStringLiteral("home"));
        // The fallback config folder is created before any case runs, so home/.config exists on
        // disk wherever a case looks for it.
        ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/.config")));
        env["HOME"] = home.toStdString();
    }
    QTemporaryDir dir;
    QString home;
    Environment env;
};

TEST_F(XdgPathsTest, FallsBackUnderHomeWhenUnsetEmptyOrRelative) {
    // Both values run through the same checks: an empty value and a relative path each fall back
    // under HOME. The runtime folder has no fallback and yields no value.
    for (const char* value : {"", "relative/config"}) {
        env["XDG_CONFIG_HOME"] = value;
        env["XDG_DATA_HOME"] = value;
        env["XDG_RUNTIME_DIR"] = value;
        EXPECT_EQ(xdg::configHome(env), home + QStringLiteral("/.config")) << value;
        EXPECT_EQ(xdg::dataHome(env), home + QStringLiteral("/.local/share")) << value;
        EXPECT_EQ(xdg::runtimeDir(env), std::nullopt) << value;
    }
    // After the loop the variables still hold the relative value, so both default paths are built
    // from the fallback folders.
    EXPECT_EQ(Library::defaultPath(xdg::dataHome(env)),
              home + QStringLiteral("/.local/share/soramado/library.sqlite3"));
    EXPECT_EQ(Subscriptions::defaultPath(xdg::configHome(env)),
              home + QStringLiteral("/.config/soramado/subscriptions.txt"));
}

TEST_F(XdgPathsTest, TakesAbsoluteDirectoriesFromTheEnvironment) {
    // The trailing slash is expected to be dropped: "/srv/u/config/" becomes "/srv/u/config".
    env["XDG_CONFIG_HOME"] = "/srv/u/config/";
    env["XDG_DATA_HOME"] = "/srv/u/data";
    env["XDG_RUNTIME_DIR"] = "/run/user/1000";

    EXPECT_EQ(xdg::configHome(env), QStringLiteral("/srv/u/config"));
    EXPECT_EQ(xdg::dataHome(env), QStringLiteral("/srv/u/data"));
    EXPECT_EQ(xdg::runtimeDir(env), QStringLiteral("/run/user/1000"));
    EXPECT_EQ(Library::defaultPath(xdg::dataHome(env)), QStringLiteral("/srv/u/data/soramado/library.sqlite3"));
    EXPECT_EQ(Subscriptions::defaultPath(xdg::configHome(env)),
              QStringLiteral("/srv/u/config/soramado/subscriptions.txt"));
}

struct MusicCase {
    const char* name;
    const char* userDirs;   // nullptr: no user-dirs.dirs at all
    const char* underHome;  // the music folder, relative to HOME; "/..." for an absolute one
};

// Printing only the case name keeps the file text, which has quotes, escapes and CRLF, out of test
// names and failure messages.
void PrintTo(const MusicCase& c, std::ostream* out) { *out << c.name; }

class MusicDir : public XdgPathsTest, public ::testing::WithParamInterface<MusicCase> {};

TEST_P(MusicDir, ComesFromUserDirsOrDefaultsToMusicInHome) {
    // user-dirs.dirs goes into a config folder of its own, away from home/.config, so it is found
    // only through XDG_CONFIG_HOME.
    const QString configHome = dir.filePath(QStringLiteral("config"));
    ASSERT_TRUE(QDir().mkpath(configHome));
    env["XDG_CONFIG_HOME"] = configHome.toStdString();
    if (GetParam().userDirs != nullptr) writeBytes(configHome + QStringLiteral("/user-dirs.dirs"), GetParam().userDirs);

    // `underHome` maps to the expected folder like this: empty means HOME itself, a leading '/' is
    // taken as it stands, and anything else is joined under HOME; e.g. "音楽" gives home + "/音楽".
    const QString expected = QString::fromUtf8(GetParam().underHome);
    EXPECT_EQ(xdg::musicDir(env), expected.isEmpty()          ? home
                                  : expected.startsWith(u'/') ? expected
                                                              : home + u'/' + expected);
}

// Lines that are relative, unquoted, commented out, or have $HOME glued to a name with no slash
// are all expected to be ignored, leaving the Music default. The later of two settings wins, and a
// trailing CR is dropped.
INSTANTIATE_TEST_SUITE_P(
    UserDirs, MusicDir,
    ::testing::Values(
        MusicCase{"NoFile", nullptr, "Music"},
        MusicCase{"AsWrittenByXdgUserDirs",
                  "# This file is written by xdg-user-dirs-update\n"
                  "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_MUSIC_DIR=\"$HOME/音楽\"\nXDG_VIDEOS_DIR=\"$HOME/Videos\"\n",
                  "音楽"},
        MusicCase{"Absolute", "XDG_MUSIC_DIR=\"/srv/music\"\n", "/srv/music"},
        MusicCase{"SpacesAndEscapedQuote", "XDG_MUSIC_DIR=\"$HOME/My \\\"Radio\\\" Music\"\n", "My \"Radio\" Music"},
        MusicCase{"HomeItself", "XDG_MUSIC_DIR=\"$HOME/\"\n", ""},
        MusicCase{"LastSettingWins", "XDG_MUSIC_DIR=\"$HOME/Old\"\nXDG_MUSIC_DIR=\"$HOME/New\"\n", "New"},
        MusicCase{"CommentedOut", "# XDG_MUSIC_DIR=\"$HOME/Commented\"\n", "Music"},
        MusicCase{"Relative", "XDG_MUSIC_DIR=\"Music2\"\n", "Music"},
        MusicCase{"Unquoted", "XDG_MUSIC_DIR=$HOME/Bare\n", "Music"},
        MusicCase{"HomeGlued", "XDG_MUSIC_DIR=\"$HOMEMusic\"\n", "Music"},
        MusicCase{"CrLf", "XDG_MUSIC_DIR=\"$HOME/Windows\"\r\n", "Windows"}),
    [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace soramado
