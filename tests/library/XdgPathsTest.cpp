// Where the XDG rules put things, with HOME and the XDG variables pointed into a temporary
// folder.

#include "LibraryTesting.h"
#include "QtPrinters.h"
#include "library/Library.h"
#include "library/Subscriptions.h"
#include "library/XdgPaths.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace soramado {
namespace {

using test::writeBytes;

// Sets environment variables for one test and puts the old values back afterwards.
class Environment {
public:
    // The old value is recorded before the first change, so the destructor can put it back.
    void set(const char* name, const QString& value) {
        remember(name);
        qputenv(name, QFile::encodeName(value));
    }
    void unset(const char* name) {
        remember(name);
        qunsetenv(name);
    }
    // Variables that were set before the test get their old value back; those that were unset are
    // unset again.
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            if (value) qputenv(name.c_str(), *value);
            else qunsetenv(name.c_str());
        }
    }

private:
    // Only the first change to each name is recorded, so a variable set several times in one test
    // is still restored to its value from before the test.
    void remember(const char* name) {
        if (saved_.count(name) == 0)
            saved_[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    }
    // nullopt means the variable was unset, which is different from set to an empty value.
    std::map<std::string, std::optional<QByteArray>> saved_;
};

class XdgPathsTest : public ::testing::Test {
protected:
    // HOME points into the temporary folder and the three XDG variables are cleared, so the host's
    // environment cannot leak into the results.
    void SetUp() override {
        home = dir.filePath(QStringLiteral("home"));
        ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/.config")));
        env.set("HOME", home);
        env.unset("XDG_CONFIG_HOME");
        env.unset("XDG_DATA_HOME");
        env.unset("XDG_RUNTIME_DIR");
    }
    // Members are destroyed in reverse order, so env restores the variables before dir is removed.
    QTemporaryDir dir;
    QString home;
    Environment env;
};

TEST_F(XdgPathsTest, FallsBackUnderHomeWhenUnsetEmptyOrRelative) {
    // Both an empty value and a relative value are ignored. Config and data fall back under HOME,
    // and the runtime directory has no fallback.
    for (const char* value : {"", "relative/config"}) {
        env.set("XDG_CONFIG_HOME", QString::fromLatin1(value));
        env.set("XDG_DATA_HOME", QString::fromLatin1(value));
        env.set("XDG_RUNTIME_DIR", QString::fromLatin1(value));
        EXPECT_EQ(xdg::configHome(), home + QStringLiteral("/.config")) << value;
        EXPECT_EQ(xdg::dataHome(), home + QStringLiteral("/.local/share")) << value;
        EXPECT_EQ(xdg::runtimeDir(), std::nullopt) << value;
    }
    EXPECT_EQ(Library::defaultPath(), home + QStringLiteral("/.local/share/soramado/library.sqlite3"));
    EXPECT_EQ(Subscriptions::defaultPath(), home + QStringLiteral("/.config/soramado/subscriptions.txt"));
}

TEST_F(XdgPathsTest, TakesAbsoluteDirectoriesFromTheEnvironment) {
    // The trailing slash is dropped: "/srv/u/config/" comes back as "/srv/u/config".
    env.set("XDG_CONFIG_HOME", QStringLiteral("/srv/u/config/"));
    env.set("XDG_DATA_HOME", QStringLiteral("/srv/u/data"));
    env.set("XDG_RUNTIME_DIR", QStringLiteral("/run/user/1000"));

    EXPECT_EQ(xdg::configHome(), QStringLiteral("/srv/u/config"));
    EXPECT_EQ(xdg::dataHome(), QStringLiteral("/srv/u/data"));
    EXPECT_EQ(xdg::runtimeDir(), QStringLiteral("/run/user/1000"));
    EXPECT_EQ(Library::defaultPath(), QStringLiteral("/srv/u/data/soramado/library.sqlite3"));
    EXPECT_EQ(Subscriptions::defaultPath(), QStringLiteral("/srv/u/config/soramado/subscriptions.txt"));
}

struct MusicCase {
    const char* name;
    // When this is null, no user-dirs.dirs file is written, so the default applies.
    const char* userDirs;   // nullptr: no user-dirs.dirs at all
    const char* underHome;  // the music folder, relative to HOME; "/..." for an absolute one
};

void PrintTo(const MusicCase& c, std::ostream* out) { *out << c.name; }

class MusicDir : public XdgPathsTest, public ::testing::WithParamInterface<MusicCase> {};

TEST_P(MusicDir, ComesFromUserDirsOrDefaultsToMusicInHome) {
    const QString configHome = dir.filePath(QStringLiteral("config"));
    ASSERT_TRUE(QDir().mkpath(configHome));
    // user-dirs.dirs is read from this configuration folder, which is separate from HOME.
    env.set("XDG_CONFIG_HOME", configHome);
    if (GetParam().userDirs != nullptr) writeBytes(configHome + QStringLiteral("/user-dirs.dirs"), GetParam().userDirs);

    const QString expected = QString::fromUtf8(GetParam().underHome);
    // The expected path: empty means HOME itself, a leading '/' is taken as absolute, and anything
    // else goes under HOME ("Music" gives HOME + "/Music").
    EXPECT_EQ(xdg::musicDir(), expected.isEmpty()          ? home
                               : expected.startsWith(u'/') ? expected
                                                           : home + u'/' + expected);
}

// Only a quoted "$HOME/..." or a quoted absolute path is accepted, and escaped quotes inside it
// are unescaped. Relative, unquoted, commented-out and "$HOME" not followed by a slash all fall
// back to Music. The last valid line wins, and a CRLF end is handled.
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
