// The settings in force: command-line option, then environment, then the settings file, then
// the built-in default; settings files that cannot be used; `config set` rewriting one line.

#include "QtPrinters.h"
#include "TestFiles.h"
#include "common/AppError.h"
#include "startup/Settings.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <limits>
#include <map>
#include <optional>

namespace soramado {
namespace {

using test::fileBytes;
using test::writeBytes;

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("home/.config/soramado"))));
        home = dir.filePath(QStringLiteral("home"));
    }
    QString file() const { return home + QStringLiteral("/.config/soramado/soramado.conf"); }
    SettingsSources sources(const Environment& extra = {}) const {
        SettingsSources s;
        s.environment = extra;
        s.environment["HOME"] = home.toStdString();
        s.filePath = file();
        s.builtInApiBaseUrl = "https://builtin.example:8443/";
        return s;
    }
    QStringList others() const {
        QStringList names =
            QDir(QFileInfo(file()).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral("soramado.conf"));
        return names;
    }
    QTemporaryDir dir;
    QString home;
};

TEST_F(SettingsTest, TheFileItsPlaceAndTheDefaults) {
    EXPECT_EQ(settingsFilePath({{"HOME", "/home/u"}}), QStringLiteral("/home/u/.config/soramado/soramado.conf"));
    EXPECT_EQ(settingsFilePath({{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/cfg"}}),
              QStringLiteral("/cfg/soramado/soramado.conf"));

    const Settings settings = loadSettings(sources());
    EXPECT_EQ(settings.apiBaseUrl(), "https://builtin.example:8443");
    EXPECT_EQ(settings.caFile(), QString());
    EXPECT_EQ(settings.musicFolder(), home + QStringLiteral("/Music/soramado"));
    EXPECT_EQ(settings.jobs(), 2);
    EXPECT_EQ(settings.ffmpegFolder(), QString());
    EXPECT_EQ(settings.keep(), std::nullopt);
    EXPECT_EQ(settings.keepDays(), std::nullopt);
    EXPECT_EQ(settings.minFreeBytes(), qint64{1} << 30);
    for (const SettingName& name : settingNames())
        EXPECT_EQ(describeSource(settings, name.key), QStringLiteral("default")) << name.name;
}

// One key given at some levels: the value in force and where it came from. <file> and <home>
// stand for the test's settings file and home folder.
struct PrecedenceCase {
    const char* name;
    SettingKey key;
    const char* fileText;  // nullptr: no settings file
    Environment environment;
    std::optional<QString> option;
    const char* value;
    const char* source;
};

void PrintTo(const PrecedenceCase& c, std::ostream* out) { *out << c.name; }

class SettingsPrecedence : public SettingsTest, public ::testing::WithParamInterface<PrecedenceCase> {};

TEST_P(SettingsPrecedence, OptionThenEnvironmentThenFileThenDefault) {
    const PrecedenceCase& c = GetParam();
    if (c.fileText != nullptr) writeBytes(file(), c.fileText);
    SettingsSources s = sources(c.environment);
    if (c.option) s.options[c.key] = *c.option;

    const Settings settings = loadSettings(s);

    const auto expand = [&](const char* text) {
        return QString::fromUtf8(text)
            .replace(QStringLiteral("<file>"), file())
            .replace(QStringLiteral("<home>"), home);
    };
    EXPECT_EQ(settings.at(c.key).value, expand(c.value));
    EXPECT_EQ(describeSource(settings, c.key), expand(c.source));
}

INSTANTIATE_TEST_SUITE_P(
    Levels, SettingsPrecedence,
    ::testing::Values(
        PrecedenceCase{
            "DefaultAlone", SettingKey::ApiBaseUrl, nullptr, {}, {}, "https://builtin.example:8443", "default"},
        PrecedenceCase{"FileOverDefault",
                       SettingKey::ApiBaseUrl,
                       "# where the feeds come from\n[General]\napi-base-url = https://file.example/\n",
                       {},
                       {},
                       "https://file.example",
                       "file <file> line 3"},
        PrecedenceCase{"EnvironmentOverFile",
                       SettingKey::ApiBaseUrl,
                       "api-base-url=https://file.example\n",
                       {{"SORAMADO_API_BASE_URL", "https://env.example:8443"}},
                       {},
                       "https://env.example:8443",
                       "environment SORAMADO_API_BASE_URL"},
        PrecedenceCase{"OptionOverEnvironmentAndFile",
                       SettingKey::ApiBaseUrl,
                       "api-base-url=https://file.example\n",
                       {{"SORAMADO_API_BASE_URL", "https://env.example"}},
                       QStringLiteral("https://option.example"),
                       "https://option.example",
                       "option --api-base-url"},
        PrecedenceCase{"EmptyEnvironmentCountsAsUnset",
                       SettingKey::ApiBaseUrl,
                       "api-base-url=https://file.example\n",
                       {{"SORAMADO_API_BASE_URL", ""}},
                       {},
                       "https://file.example",
                       "file <file> line 1"},
        PrecedenceCase{"EmptyFileValueCountsAsUnset", SettingKey::Jobs, "jobs =\n", {}, {}, "2", "default"},
        PrecedenceCase{"JobsFromFile", SettingKey::Jobs, "jobs = 4\n", {}, {}, "4", "file <file> line 1"},
        PrecedenceCase{"NoFeedAddressByDefault", SettingKey::FeedBaseUrl, nullptr, {}, {}, "", "default"},
        PrecedenceCase{"FeedAddressFromTheEnvironment",
                       SettingKey::FeedBaseUrl,
                       "feed-base-url = https://nas.local/radio/\n",
                       {{"SORAMADO_FEED_BASE_URL", "HTTP://127.0.0.1:8000"}},
                       {},
                       "http://127.0.0.1:8000/",
                       "environment SORAMADO_FEED_BASE_URL"},
        PrecedenceCase{"StaleAfterDefault", SettingKey::StaleAfter, nullptr, {}, {}, "24h", "default"},
        PrecedenceCase{"StaleAfterInDaysIsKeptInHours",
                       SettingKey::StaleAfter,
                       "stale-after = 2d\n",
                       {},
                       {},
                       "48h",
                       "file <file> line 1"},
        PrecedenceCase{"StaleAfterFromEnvironment",
                       SettingKey::StaleAfter,
                       "stale-after = 2d\n",
                       {{"SORAMADO_STALE_AFTER", "36h"}},
                       {},
                       "36h",
                       "environment SORAMADO_STALE_AFTER"},
        PrecedenceCase{"JobsFromEnvironment",
                       SettingKey::Jobs,
                       "jobs = 4\n",
                       {{"SORAMADO_JOBS", "16"}},
                       {},
                       "16",
                       "environment SORAMADO_JOBS"},
        PrecedenceCase{"QuotedValueAsQSettingsWritesIt",
                       SettingKey::MusicFolder,
                       "[General]\nmusic-folder=\"/srv/My \\\"Radio\\\"\"\n",
                       {},
                       {},
                       "/srv/My \"Radio\"",
                       "file <file> line 2"},
        PrecedenceCase{"TildeIsHome",
                       SettingKey::MusicFolder,
                       "music-folder = ~/Radio/\n",
                       {},
                       {},
                       "<home>/Radio",
                       "file <file> line 1"},
        PrecedenceCase{"CaFileFromEnvironment",
                       SettingKey::CaFile,
                       "ca-file = /etc/a.pem\n",
                       {{"SORAMADO_CA_FILE", "/etc/b.pem"}},
                       {},
                       "/etc/b.pem",
                       "environment SORAMADO_CA_FILE"},
        PrecedenceCase{"FfmpegFolderFromCrLfFile",
                       SettingKey::FfmpegFolder,
                       "jobs = 3\r\nffmpeg-folder = /opt/ff\r\n",
                       {},
                       {},
                       "/opt/ff",
                       "file <file> line 2"}),
    [](const auto& tested) { return std::string(tested.param.name); });

// Settings that cannot be used: the message, word for word, and nothing else is read.
struct BadSettingsCase {
    const char* name;
    const char* fileText;  // nullptr: the file is made by `make`
    Environment environment;
    const char* message;  // <file> stands for the settings file
};

void PrintTo(const BadSettingsCase& c, std::ostream* out) { *out << c.name; }

class BadSettings : public SettingsTest, public ::testing::WithParamInterface<BadSettingsCase> {};

TEST_P(BadSettings, AreRefusedNamingFileLineAndKey) {
    const BadSettingsCase& c = GetParam();
    const QByteArray path = QFile::encodeName(file());
    const std::string name = c.name;
    if (c.fileText != nullptr) {
        writeBytes(file(), c.fileText);
    } else if (name == "Fifo") {
        ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
    } else if (name == "DevZero") {
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), file()));
    } else if (name == "Folder") {
        ASSERT_TRUE(QDir().mkdir(file()));
    } else if (name == "OverOneMebibyte") {
        writeBytes(file(), QByteArray(1024 * 1024, '#') + '\n');
    }
    try {
        loadSettings(sources(c.environment));
        ADD_FAILURE() << "no error";
    } catch (const AppError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::SettingsError);
        EXPECT_EQ(error.message(), QString::fromUtf8(c.message).replace(QStringLiteral("<file>"), file()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadSettings,
    ::testing::Values(
        BadSettingsCase{"UnknownKey",
                        "jobs = 2\ncolour = blue\n",
                        {},
                        "<file> line 2: unknown key \"colour\"; the keys are api-base-url, ca-file, music-folder, "
                        "jobs, ffmpeg-folder, feed-base-url, stale-after, keep, keep-days, min-free"},
        BadSettingsCase{
            "KeepNotANumber", "keep = three\n", {}, "<file> line 1: keep: \"three\" is not a number from 1 to 100000"},
        BadSettingsCase{
            "KeepDaysZero", "keep-days = 0\n", {}, "<file> line 1: keep-days: \"0\" is not a number from 1 to 36500"},
        BadSettingsCase{"MinFreeNotASize",
                        "min-free = 1 GB free\n",
                        {},
                        "<file> line 1: min-free: \"1 GB free\" is not a size (bytes, or a number with K, M, G or T: "
                        "\"1 GiB\")"},
        BadSettingsCase{
            "JobsOutOfRange", "[General]\njobs=0\n", {}, "<file> line 2: jobs: \"0\" is not a number from 1 to 16"},
        BadSettingsCase{"PlainHttpAddress",
                        "api-base-url = http://api.example.jp\n",
                        {},
                        "<file> line 1: api-base-url: \"http://api.example.jp\" is not an https://HOST[:PORT] "
                        "address: it does not start with https://"},
        BadSettingsCase{"AddressWithAPath",
                        "api-base-url = https://api.example.jp/%2e%2e/elsewhere\n",
                        {},
                        "<file> line 1: api-base-url: \"https://api.example.jp/%2e%2e/elsewhere\" is not an "
                        "https://HOST[:PORT] address: it has a path (/%2e%2e/elsewhere)"},
        BadSettingsCase{"ControlCharacterInAValue",
                        "ffmpeg-folder = /usr/\x1b[2Jbin\n",
                        {},
                        "<file> line 1: ffmpeg-folder: \"/usr/<0x1B>[2Jbin\" holds a line break or another control "
                        "character; a value is one line"},
        BadSettingsCase{"LineBreakInAVariable",
                        "jobs = 2\n",
                        {{"SORAMADO_FFMPEG_FOLDER", "/usr/bin\njobs = 9"}},
                        "environment variable SORAMADO_FFMPEG_FOLDER (ffmpeg-folder): \"/usr/bin<0x0A>jobs = 9\" holds "
                        "a line break or another control character; a value is one line"},
        BadSettingsCase{
            "AddressWithAUserInAVariable",
            nullptr,
            {{"SORAMADO_API_BASE_URL", "https://me:secret@api.example.jp"}},
            "environment variable SORAMADO_API_BASE_URL (api-base-url): \"https://me:secret@api.example.jp\" "
            "is not an https://HOST[:PORT] address: it names a user"},
        BadSettingsCase{"FeedAddressWithAUserInAVariable",
                        nullptr,
                        {{"SORAMADO_FEED_BASE_URL", "https://me:secret@nas.local/radio/"}},
                        "environment variable SORAMADO_FEED_BASE_URL (feed-base-url): "
                        "\"https://me:secret@nas.local/radio/\" is not the http:// or https:// address of a folder: "
                        "it names a user, which every feed would then show; a podcast app asks for the web server's "
                        "user and password itself"},
        BadSettingsCase{"FeedAddressOfAFile",
                        "feed-base-url = https://nas.local/radio\n",
                        {},
                        "<file> line 1: feed-base-url: \"https://nas.local/radio\" is not the http:// or https:// "
                        "address of a folder: its path /radio does not end in /: the address of a folder does, "
                        "https://nas.local/radio/"},
        BadSettingsCase{"RelativeFolder",
                        "; comment\nmusic-folder = Music\n",
                        {},
                        "<file> line 2: music-folder: \"Music\" is not an absolute path (or one under ~/)"},
        BadSettingsCase{"NotKeyEqualsValue", "jobs 2\n", {}, "<file> line 1: \"jobs 2\" is not KEY = VALUE"},
        BadSettingsCase{"OtherSection",
                        "[Window]\njobs = 2\n",
                        {},
                        "<file> line 1: unknown section [Window]; the settings need no section (or [General])"},
        BadSettingsCase{"KeyGivenTwice",
                        "jobs = 2\n\njobs = 3\n",
                        {},
                        "<file> line 3: jobs: given again (first on line 1); keep one"},
        BadSettingsCase{"NotUtf8", "jobs = 2\n# caf\xE9\n", {}, "<file> line 2: not UTF-8; save it as UTF-8"},
        BadSettingsCase{"Fifo", nullptr, {}, "<file> is a FIFO, not a file; it was not read"},
        BadSettingsCase{"DevZero", nullptr, {}, "<file> is a device, not a file; it was not read"},
        BadSettingsCase{"Folder", nullptr, {}, "<file> is a folder, not a file; it was not read"},
        BadSettingsCase{"OverOneMebibyte", nullptr, {}, "<file> is larger than 1 MiB; it was not read"},
        BadSettingsCase{"BadEnvironmentValue",
                        "jobs = 2\n",
                        {{"SORAMADO_JOBS", "many"}},
                        "environment variable SORAMADO_JOBS (jobs): \"many\" is not a number from 1 to 16"}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(SettingsTest, SetReplacesTheKeysLineAndKeepsEverythingElse) {
    const QByteArray before = "# my settings\r[General]\rjobs = 2\r; the end\r";
    writeBytes(file(), before);

    writeSetting(file(), QStringLiteral("jobs"), QStringLiteral("3"), home);
    writeSetting(file(), QStringLiteral("api-base-url"), QStringLiteral("https://api.example.jp"), home);
    writeSetting(file(), QStringLiteral("music-folder"), QStringLiteral("/srv/my radio"), home);
    writeSetting(file(), QStringLiteral("ca-file"), QString(), home);

    EXPECT_EQ(fileBytes(file()), QByteArray("# my settings\r[General]\rjobs = 3\r; the end\r"
                                            "api-base-url = https://api.example.jp\r"
                                            "music-folder = /srv/my radio\r"
                                            "ca-file = \"\"\r"));
    EXPECT_EQ(others(), QStringList());
    const Settings settings = loadSettings(sources());
    EXPECT_EQ(settings.jobs(), 3);
    EXPECT_EQ(settings.musicFolder(), QStringLiteral("/srv/my radio"));
    EXPECT_EQ(settings.caFile(), QString());
}

TEST_F(SettingsTest, SetMakesAPrivateFolderAndFile) {
    const QString nested = dir.filePath(QStringLiteral("fresh/soramado/soramado.conf"));
    writeSetting(nested, QStringLiteral("ca-file"), QStringLiteral("~/ca.pem"), home);
    EXPECT_EQ(fileBytes(nested), QByteArray("ca-file = ~/ca.pem\n"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(QStringLiteral("fresh/soramado"))).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(nested).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(SettingsTest, SetRefusesWhatCouldNotBeReadBackAndLeavesTheFile) {
    const QByteArray before = "jobs = 2\n";
    writeBytes(file(), before);
    const struct {
        const char* key;
        const char* value;
        const char* message;
    } refusals[] = {
        {"colour", "blue",
         "unknown key \"colour\"; the keys are api-base-url, ca-file, music-folder, jobs, ffmpeg-folder, "
         "feed-base-url, stale-after, keep, keep-days, min-free"},
        {"jobs", "17", "jobs: \"17\" is not a number from 1 to 16"},
        {"stale-after", "24", "stale-after: \"24\" is not a number of hours (36h) or days (2d), at most 366 days"},
        {"stale-after", "0h", "stale-after: \"0h\" is not a number of hours (36h) or days (2d), at most 366 days"},
        {"stale-after", "-2d", "stale-after: \"-2d\" is not a number of hours (36h) or days (2d), at most 366 days"},
        {"stale-after", "99999999d",
         "stale-after: \"99999999d\" is not a number of hours (36h) or days (2d), at most 366 days"},
        {"api-base-url", "ftp://x",
         "api-base-url: \"ftp://x\" is not an https://HOST[:PORT] address: it does not start with https://"},
        {"api-base-url", "https://api.example.jp/v1?x#y",
         "api-base-url: \"https://api.example.jp/v1?x#y\" is not an https://HOST[:PORT] address: it has a path "
         "(/v1?x#y)"},
        // A second key would have come in on the line the break starts.
        {"ffmpeg-folder", "/usr/bin\njobs = 9",
         "ffmpeg-folder: \"/usr/bin<0x0A>jobs = 9\" holds a line break or another control character; a value is "
         "one line"},
        {"music-folder", "/srv/radio\r",
         "music-folder: \"/srv/radio<0x0D>\" holds a line break or another control "
         "character; a value is one line"},
        {"music-folder", "/srv/\u2028radio",
         "music-folder: \"/srv/<0x2028>radio\" holds a line break or another "
         "control character; a value is one line"},
    };
    for (const auto& r : refusals) {
        try {
            writeSetting(file(), QString::fromUtf8(r.key), QString::fromUtf8(r.value), home);
            ADD_FAILURE() << r.key << ": no error";
        } catch (const AppError& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(r.message));
        }
    }
    EXPECT_EQ(fileBytes(file()), before);
    EXPECT_EQ(others(), QStringList());
}

// The address as `config set`, the environment and --api-base-url take it: exactly
// https://HOST[:PORT], so that nothing in it changes where the requests go.
TEST(SizeSetting, TakesBytesOrPowersOf1024AndNothingThatOverflows) {
    const std::pair<const char*, std::optional<qint64>> cases[] = {
        {"0", 0},
        {"1073741824", qint64{1} << 30},
        {"1 GiB", qint64{1} << 30},
        {"500M", qint64{500} << 20},
        {"2g", qint64{2} << 30},
        {"3 TB", qint64{3} << 40},
        {" 64K ", qint64{64} << 10},
        {"1.5G", std::nullopt},
        {"-1", std::nullopt},
        {"1 PiB", std::nullopt},
        {"G", std::nullopt},
        {"9000000000 T", std::nullopt},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"9223372036854775808", std::nullopt},
    };
    for (const auto& [text, bytes] : cases) EXPECT_EQ(parseSize(QString::fromLatin1(text)), bytes) << text;
}

TEST_F(SettingsTest, KeepingAndTheFloorComeFromTheFile) {
    writeBytes(file(), "keep = 3\nkeep-days = 30\nmin-free = 2 GiB\n");
    const Settings settings = loadSettings(sources());
    EXPECT_EQ(settings.keep(), 3);
    EXPECT_EQ(settings.keepDays(), 30);
    EXPECT_EQ(settings.minFreeBytes(), qint64{2} << 30);
}

TEST(ApiAddress, TakesHttpsHostAndPortAndNothingMore) {
    const struct {
        const char* text;
        const char* address;  // nullptr: refused
        const char* problem;
    } cases[] = {
        {"https://127.0.0.1:8443", "https://127.0.0.1:8443", ""},
        {"https://api.example.jp//", "https://api.example.jp", ""},
        {"HTTPS://Api.Example.JP:443", "https://Api.Example.JP:443", ""},
        {"https://[::1]:8443/", "https://[::1]:8443", ""},
        {"https://[2001:db8::7]", "https://[2001:db8::7]", ""},
        {"https://radio-1.example", "https://radio-1.example", ""},
        {"http://api.example.jp", nullptr, "it does not start with https://"},
        {"api.example.jp", nullptr, "it does not start with https://"},
        {"https://", nullptr, "it names no host"},
        {"https://:8443", nullptr, "it names no host"},
        {"https://api.example.jp/radio-api", nullptr, "it has a path (/radio-api)"},
        {"https://api.example.jp\\evil.example", nullptr, "it has a path (\\evil.example)"},
        {"https://api.example.jp?next=1", nullptr, "it has a query"},
        {"https://api.example.jp#top", nullptr, "it has a fragment"},
        {"https://user:password@api.example.jp", nullptr, "it names a user"},
        {"https://evil.example@api.example.jp", nullptr, "it names a user"},
        {"https://api%2eexample.jp", nullptr, "it holds percent-encoding"},
        {"https://[fe80::1%25eth0]:8443", nullptr, "it holds percent-encoding"},
        {"https://api.example.jp:0", nullptr, "its port \"0\" is not a number from 1 to 65535"},
        {"https://api.example.jp:65536", nullptr, "its port \"65536\" is not a number from 1 to 65535"},
        {"https://api.example.jp:", nullptr, "its port \"\" is not a number from 1 to 65535"},
        {"https://api.example.jp:84:43", nullptr, "its port \"84:43\" is not a number from 1 to 65535"},
        {"https://api example.jp", nullptr, "it holds a character no host name has"},
        {"https://ラジオ.example", nullptr, "it holds a character no host name has"},
        {"https://127.1", nullptr, "\"127.1\" is not a host name or an IP address"},
        {"https://-api.example.jp", nullptr, "\"-api.example.jp\" is not a host name or an IP address"},
        {"https://api..example.jp", nullptr, "\"api..example.jp\" is not a host name or an IP address"},
        {"https://[::1", nullptr, "its IPv6 address has no closing ]"},
        {"https://[127.0.0.1]", nullptr, "[127.0.0.1] is not an IPv6 address"},
        {"https://[::1]x", nullptr, "\"x\" follows its IPv6 address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const CheckedValue checked = checkSettingValue(SettingKey::ApiBaseUrl, QString::fromUtf8(c.text), {});
        if (c.address != nullptr) {
            EXPECT_EQ(checked.value, std::optional<QString>(QString::fromUtf8(c.address)));
        } else {
            EXPECT_FALSE(checked.value.has_value());
            EXPECT_EQ(checked.problem, QStringLiteral("\"%1\" is not an https://HOST[:PORT] address: %2")
                                           .arg(QString::fromUtf8(c.text), QString::fromUtf8(c.problem)));
        }
    }
}

TEST_F(SettingsTest, AnOptionIsCheckedAsTheFileIsAndSoIsTheBuiltInAddress) {
    SettingsSources s = sources();
    s.options[SettingKey::ApiBaseUrl] = QStringLiteral("https://api.example.jp/v1");
    try {
        loadSettings(s);
        ADD_FAILURE() << "no error";
    } catch (const AppError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("option --api-base-url: \"https://api.example.jp/v1\" is not an "
                                                  "https://HOST[:PORT] address: it has a path (/v1)"));
    }
    s = sources();
    s.builtInApiBaseUrl = "https://api.example.jp/v1";
    try {
        loadSettings(s);
        ADD_FAILURE() << "no error";
    } catch (const AppError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("the built-in api-base-url \"https://api.example.jp/v1\" (cmake "
                                                  "-DSORAMADO_API_BASE_URL) is not an https://HOST[:PORT] address: it "
                                                  "has a path (/v1)"));
    }
}

// What an older version let a line break write: a second jobs line, and a file every command
// then refused. Setting the key again mends it; a line that is wrong for another key stays
// and is named.
TEST_F(SettingsTest, SetMendsTheLinesOfItsKeyInAFileThatDoesNotLoad) {
    writeBytes(file(), "jobs = 2\nffmpeg-folder = /usr/bin\njobs = 9\n# mine\napi-base-url = https://h.example/v1\n");
    EXPECT_THROW(loadSettings(sources()), AppError);

    EXPECT_EQ(writeSetting(file(), QStringLiteral("jobs"), QStringLiteral("3"), home),
              file() + QStringLiteral(" line 4: api-base-url: \"https://h.example/v1\" is not an https://HOST[:PORT] "
                                      "address: it has a path (/v1)"));
    EXPECT_EQ(fileBytes(file()),
              QByteArray("jobs = 3\nffmpeg-folder = /usr/bin\n# mine\napi-base-url = https://h.example/v1\n"));

    EXPECT_EQ(writeSetting(file(), QStringLiteral("api-base-url"), QStringLiteral("https://h.example"), home),
              QString());
    EXPECT_EQ(fileBytes(file()),
              QByteArray("jobs = 3\nffmpeg-folder = /usr/bin\n# mine\napi-base-url = https://h.example\n"));
    EXPECT_EQ(loadSettings(sources()).jobs(), 3);
}

// The reader takes at most 1 MiB: a file written past it would stop every command.
TEST_F(SettingsTest, SetRefusesToGrowTheFilePastWhatIsRead) {
    const QByteArray before = "jobs = 2\n# " + QByteArray(1024 * 1024 - 40, 'x') + "\n";
    writeBytes(file(), before);
    try {
        writeSetting(file(), QStringLiteral("music-folder"), QStringLiteral("/srv/a/rather/long/folder/name"), home);
        ADD_FAILURE() << "no error";
    } catch (const AppError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("music-folder: the settings file would be larger than 1 MiB, which "
                                                  "soramado does not read; it was left as it is"));
    }
    EXPECT_EQ(fileBytes(file()), before);
    EXPECT_EQ(others(), QStringList());
    // A value that keeps it within the limit is written.
    EXPECT_EQ(writeSetting(file(), QStringLiteral("jobs"), QStringLiteral("3"), home), QString());
    EXPECT_EQ(loadSettings(sources()).jobs(), 3);
}

}  // namespace
}  // namespace soramado
