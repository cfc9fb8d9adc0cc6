#pragma once

#include "startup/ProcessEnvironment.h"

#include <QString>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace soramado {

// What the window, the command line and the timer's runs share: one value per key, from the
// command line, else the environment, else the settings file, else the built-in default.
enum class SettingKey {
    ApiBaseUrl,
    CaFile,
    MusicFolder,
    Jobs,
    FfmpegFolder,
    FeedBaseUrl,
    StaleAfter,
    Keep,
    KeepDays,
    MinFree
};

enum class SettingSource { Option, Variable, File, Default };

struct SettingName {
    SettingKey key;
    std::string_view name;      // in the settings file and `config set`: "api-base-url"
    std::string_view variable;  // in the environment: "SORAMADO_API_BASE_URL"
};

// Every key, in the order `config` lists them.
const std::array<SettingName, 10>& settingNames();
const SettingName& settingName(SettingKey key);
std::optional<SettingKey> settingKeyNamed(std::string_view name);

struct Setting {
    QString value;  // as used: "~/" expanded, a trailing "/" of the API address dropped
    SettingSource source = SettingSource::Default;
    int line = 0;  // the settings file's line, for SettingSource::File
};

struct Settings {
    QString filePath;  // the settings file read (it may not exist)
    std::map<SettingKey, Setting> values;

    const Setting& at(SettingKey key) const { return values.at(key); }
    std::string apiBaseUrl() const { return at(SettingKey::ApiBaseUrl).value.toStdString(); }
    QString caFile() const { return at(SettingKey::CaFile).value; }  // empty: no extra roots
    QString musicFolder() const { return at(SettingKey::MusicFolder).value; }
    int jobs() const { return at(SettingKey::Jobs).value.toInt(); }
    QString ffmpegFolder() const { return at(SettingKey::FfmpegFolder).value; }  // empty: PATH only
    QString feedBaseUrl() const { return at(SettingKey::FeedBaseUrl).value; }    // empty: no podcast feeds
    // How long without a good watch run before the user is alerted, in hours.
    int staleAfterHours() const { return at(SettingKey::StaleAfter).value.chopped(1).toInt(); }
    // What a subscription without keeping of its own keeps; nothing: every recording.
    std::optional<int> keep() const { return countOf(SettingKey::Keep); }
    std::optional<int> keepDays() const { return countOf(SettingKey::KeepDays); }
    // The free space no recording may take the music folder's file system below.
    qint64 minFreeBytes() const;

private:
    std::optional<int> countOf(SettingKey key) const;
};

// A size as the settings write it: a whole number of bytes, or one with K, M, G or T (powers of
// 1024; "GiB", "G" and "GB" alike), a space between allowed: "1 GiB", "500M". Nothing when it
// is not one, or does not fit.
std::optional<qint64> parseSize(const QString& text);

// Where the settings file is: $XDG_CONFIG_HOME/soramado/soramado.conf.
QString settingsFilePath(const Environment& environment);

struct SettingsSources {
    Environment environment;
    QString filePath;                       // settingsFilePath(environment), or a test's file
    std::map<SettingKey, QString> options;  // from the command line
    std::string builtInApiBaseUrl;          // the address built in with the program
};

// The settings in force. The file holds `key = value` lines, blank lines and comments (# or ;),
// optionally under QSettings' "[General]" heading; a value may be in double quotes. A value
// that is empty at one level counts as not given there. A file that cannot be read, a line
// that is not a setting, an unknown key or a bad value anywhere throws AppError
// "ESettingsError" whose message names the file and line (or the variable or option) and the
// key; nothing is taken from such a file.
Settings loadSettings(const SettingsSources& sources);

// The value `text` would stand for, or the reason it is refused ("is not a number from 1 to
// 16"). `home` expands a leading "~/". A value is one line: a line break or another control
// character is refused for every key. api-base-url is exactly https://HOST[:PORT]
// (checkApiAddress), feed-base-url an http(s) folder address (checkFeedBaseUrl).
struct CheckedValue {
    std::optional<QString> value;
    QString problem;
};
CheckedValue checkSettingValue(SettingKey key, const QString& text, const QString& home);

// Writes `key = value` into the settings file at `filePath`: the key's line is replaced (the
// later lines of a key given twice go), or one is added; comments, other lines and line ends
// stay, even lines that keep the file from loading, so that setting a key again mends its
// line. The file is replaced in one step (a new file synced and renamed over it), its folder
// made (0700) when missing. Throws AppError "ESettingsError" for an unknown key, a bad value
// (a line break or another control character included), a file that cannot be read as lines
// of UTF-8 text, or one that would grow past what readSmallFile reads, and leaves the file as
// it was. Returns what still keeps the written file from loading, empty when nothing does.
QString writeSetting(const QString& filePath, const QString& key, const QString& value, const QString& home);

// "option --jobs", "environment SORAMADO_JOBS", "file /home/u/.config/soramado/soramado.conf
// line 3", "default".
QString describeSource(const Settings& settings, SettingKey key);

}  // namespace soramado
