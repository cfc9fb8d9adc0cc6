/*
 * Resolves the ten settings from four levels and edits the settings file. kNames ties each key to
 * its file name and its environment variable. checkSettingValue is the one check that every level
 * and writeSetting pass a value through, and what it returns, not the text given, is stored.
 * loadSettings fills in defaults, then lays the file, the environment and the options over them in
 * that order, so a later level wins. writeSetting changes the file line by line, then rereads the
 * new lines with loadSettings' reader to report what still blocks loading.
 */
#include "startup/Settings.h"

#include "common/AppError.h"
#include "common/LineFile.h"
#include "common/PrivateFiles.h"
#include "common/SmallFile.h"
#include "startup/ApiAddress.h"
#include "startup/FeedBaseUrl.h"
#include "startup/XdgPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <vector>

namespace soramado {

namespace {

// These bounds are what checkSettingValue allows for jobs; keep and keep-days also start at 1.
constexpr int kMaxJobs = 16;
// A year, in hours: longer would say nothing.
constexpr int kMaxStaleHours = 366 * 24;

constexpr int kMaxKeep = 100000;
constexpr int kMaxKeepDays = 36500;

// The table's order is the order `config` lists keys and the order loadSettings reads environment
// variables. settingName, settingKeyNamed and keyList all search it from the front.
const std::array<SettingName, 10> kNames{{
    {SettingKey::ApiBaseUrl, "api-base-url", "SORAMADO_API_BASE_URL"},
    {SettingKey::CaFile, "ca-file", "SORAMADO_CA_FILE"},
    {SettingKey::MusicFolder, "music-folder", "SORAMADO_MUSIC_FOLDER"},
    {SettingKey::Jobs, "jobs", "SORAMADO_JOBS"},
    {SettingKey::FfmpegFolder, "ffmpeg-folder", "SORAMADO_FFMPEG_FOLDER"},
    {SettingKey::FeedBaseUrl, "feed-base-url", "SORAMADO_FEED_BASE_URL"},
    {SettingKey::StaleAfter, "stale-after", "SORAMADO_STALE_AFTER"},
    {SettingKey::Keep, "keep", "SORAMADO_KEEP"},
    {SettingKey::KeepDays, "keep-days", "SORAMADO_KEEP_DAYS"},
    {SettingKey::MinFree, "min-free", "SORAMADO_MIN_FREE"},
}};

QString nameOf(SettingKey key) {
    return QString::fromLatin1(settingName(key).name.data(), settingName(key).name.size());
}

QString keyList() {
    QStringList names;
    for (const SettingName& name : kNames) names << QString::fromLatin1(name.name.data(), name.name.size());
    return names.join(QStringLiteral(", "));
}

// Every refusal in this file goes through here, so each reaches callers as
// ErrorKind::SettingsError.
[[noreturn]] void refuse(const QString& message) { throw AppError(ErrorKind::SettingsError, message); }

QString quoted(const QString& text) { return u'"' + text + u'"'; }

// A line break would end the value's line in the file and start another setting there.
bool isControl(QChar c) { return c.category() == QChar::Other_Control || c == u'\u2028' || c == u'\u2029'; }

// Makes control characters visible in a message, with at least two hex digits: "a\nb" is shown as
// "a<0x0A>b".
QString withControlsShown(const QString& text) {
    QString shown;
    for (const QChar c : text) {
        if (isControl(c))
            shown += QStringLiteral("<0x%1>").arg(QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0'));
        else shown += c;
    }
    return shown;
}

// A path as the user wrote it: "~/" stands for the home folder; anything else must be absolute.
std::optional<QString> absolutePath(const QString& text, const QString& home) {
    QString path = text;
    // Only "~" alone and "~/..." are expanded; "~user/x" stays relative and is refused. cleanPath
    // then drops "." and ".." segments and a trailing slash: "~/Music/" with home "/home/u" gives
    // "/home/u/Music".
    if (path == u'~') path = home;
    else if (path.startsWith(QLatin1String("~/"))) path = home + path.mid(1);
    if (!QDir::isAbsolutePath(path)) return std::nullopt;
    return QDir::cleanPath(path);
}

struct FileLine {
    SettingKey key;
    QString text;  // the value as written, quotes taken off
    int line;
};

// One line of the file: nothing for blank lines, comments and the [General] heading.
std::optional<FileLine> readLine(const QString& path, const QString& raw, int number) {
    // Whitespace around the line is dropped first, so an indented comment or heading still counts
    // as one. A "#" after a value is part of the value.
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';')) return std::nullopt;
    const QString where = QStringLiteral("%1 line %2").arg(path).arg(number);
    if (line.startsWith(u'[')) {
        // The heading is matched regardless of case; any other section throws.
        if (line.compare(QLatin1String("[General]"), Qt::CaseInsensitive) == 0) return std::nullopt;
        refuse(QStringLiteral("%1: unknown section %2; the settings need no section (or [General])").arg(where, line));
    }
    // The first "=" splits the name from the value, so a value may itself hold "=".
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0) refuse(QStringLiteral("%1: \"%2\" is not KEY = VALUE").arg(where, line));
    const QString name = line.left(equals).trimmed();
    const auto key = settingKeyNamed(name.toStdString());
    if (!key) refuse(QStringLiteral("%1: unknown key \"%2\"; the keys are %3").arg(where, name, keyList()));
    QString value = line.mid(equals + 1).trimmed();
    // Only a value quoted at both ends is unquoted. A backslash keeps the character after it, so
    // the quoted text say \"hi\" reads as say "hi"; a lone backslash at the end stays as it is.
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"')) {
        // QSettings' quoting: backslash escapes the next character.
        const QString inner = value.mid(1, value.size() - 2);
        value.clear();
        for (qsizetype i = 0; i < inner.size(); ++i) {
            if (inner.at(i) == u'\\' && i + 1 < inner.size()) ++i;
            value.append(inner.at(i));
        }
    }
    // The value is returned unchecked; readFileLines checks it.
    return FileLine{*key, value, number};
}

// The key a line sets, read as leniently as a line can be: nothing for a line that is not
// KEY = VALUE with a known key.
std::optional<SettingKey> keyOfLine(const QString& raw) {
    // Unlike readLine, this never throws on a section, a bad line or an unknown key. writeSetting
    // uses it to find a key's lines even in a file readLine refuses.
    const QString line = raw.trimmed();
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0 || line.startsWith(u'#') || line.startsWith(u';') || line.startsWith(u'[')) return std::nullopt;
    return settingKeyNamed(line.left(equals).trimmed().toStdString());
}

// Every setting of the file, checked; a key given twice is refused.
std::map<SettingKey, FileLine> readFileLines(const QString& path, const LineFile& file, const QString& home) {
    std::map<SettingKey, FileLine> found;
    for (qsizetype i = 0; i < file.lines.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        auto line = readLine(path, file.lines.at(i), number);
        if (!line) continue;
        const QString where = QStringLiteral("%1 line %2: %3").arg(path).arg(number).arg(nameOf(line->key));
        if (const auto first = found.find(line->key); first != found.end())
            refuse(QStringLiteral("%1: given again (first on line %2); keep one").arg(where).arg(first->second.line));
        // An empty value is kept unchecked and later counts as not given. Any other value must
        // pass here, which lets loadSettings dereference the checked value without testing it.
        if (!line->text.isEmpty()) {
            const CheckedValue checked = checkSettingValue(line->key, line->text, home);
            if (!checked.value) refuse(QStringLiteral("%1: %2").arg(where, checked.problem));
        }
        found.emplace(line->key, std::move(*line));
    }
    return found;
}

LineFile readSettingsFile(const QString& path) {
    try {
        // When readLineFile gives nothing, an empty LineFile stands in, so the file adds no
        // settings. Any AppError it throws is thrown again as a SettingsError with the same
        // message.
        return readLineFile(path).value_or(LineFile{});
    } catch (const AppError& error) {
        // The file's own words name it already; what counts here is that it stops the run.
        refuse(error.message());
    }
}

QString quotedIfNeeded(const QString& value) {
    // A value that readLine would read back differently gets quotes: an empty one, one with space
    // at either end, or one starting with '"'. Inside the quotes, each '"' and '\' gets a
    // backslash, which readLine removes again. An empty value is written as "", which loads as not
    // given.
    const bool plain = !value.isEmpty() && value.trimmed() == value && !value.startsWith(u'"');
    if (plain) return value;
    QString out = QStringLiteral("\"");
    for (const QChar c : value) {
        if (c == u'"' || c == u'\\') out += u'\\';
        out += c;
    }
    return out + u'"';
}

}  // namespace

const std::array<SettingName, 10>& settingNames() { return kNames; }

const SettingName& settingName(SettingKey key) {
    for (const SettingName& name : kNames)
        if (name.key == key) return name;
    // A key missing from the table would get the first entry, but each SettingKey enumerator has
    // an entry.
    return kNames.front();
}

std::optional<SettingKey> settingKeyNamed(std::string_view name) {
    for (const SettingName& entry : kNames)
        if (entry.name == name) return entry.key;
    return std::nullopt;
}

std::optional<qint64> parseSize(const QString& text) {
    // Up to 19 digits, an optional single space, then an optional unit letter followed by an
    // optional "B" or "iB", all regardless of case.
    static const QRegularExpression size(QStringLiteral("^(\\d{1,19}) ?(?:([KMGT])(?:i?B)?)?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = size.match(text.trimmed());
    if (!match.hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 number = match.captured(1).toLongLong(&ok);
    // The unit's place in "KMGT", plus one, is the power of 1024: "1 GiB" gives 1 << 30, and
    // "500M" gives 500 << 20 = 524288000.
    const int power =
        match.captured(2).isEmpty() ? 0 : int(QStringLiteral("KMGT").indexOf(match.captured(2).toUpper())) + 1;
    // A shift that would overflow qint64 is refused; 19 digits beyond qint64's range already fail
    // toLongLong.
    if (!ok || number > (std::numeric_limits<qint64>::max() >> (10 * power))) return std::nullopt;
    return number << (10 * power);
}

std::optional<int> Settings::countOf(SettingKey key) const {
    const QString& value = at(key).value;
    // An empty value is how keep and keep-days say "not set"; any other value was checked as a
    // whole number before it was stored.
    if (value.isEmpty()) return std::nullopt;
    return value.toInt();
}

// The stored value is the trimmed text, so it is parsed again here; 1 GiB stands in when parsing
// fails.
qint64 Settings::minFreeBytes() const { return parseSize(at(SettingKey::MinFree).value).value_or(qint64{1} << 30); }

QString settingsFilePath(const Environment& environment) {
    return QDir(xdg::configHome(environment)).filePath(QStringLiteral("soramado/soramado.conf"));
}

CheckedValue checkSettingValue(SettingKey key, const QString& text, const QString& home) {
    // This runs before the key's own check, so a line break gets the same refusal for every key.
    if (std::any_of(text.begin(), text.end(), isControl))
        return {std::nullopt, QStringLiteral("%1 holds a line break or another control character; a value is one line")
                                  .arg(quoted(withControlsShown(text)))};
    switch (key) {
    case SettingKey::ApiBaseUrl: {
        const ApiAddress checked = checkApiAddress(text);
        if (!checked.address)
            return {std::nullopt,
                    QStringLiteral("%1 is not an https://HOST[:PORT] address: %2").arg(quoted(text), checked.problem)};
        // The address checkApiAddress gives back is stored, not the text as typed.
        return {*checked.address, {}};
    }
    case SettingKey::FeedBaseUrl: {
        const FeedBaseUrl checked = checkFeedBaseUrl(text);
        if (!checked.url)
            return {std::nullopt, QStringLiteral("%1 is not the http:// or https:// address of a folder: %2")
                                      .arg(quoted(text), checked.problem)};
        return {*checked.url, {}};
    }
    case SettingKey::Jobs: {
        bool ok = false;
        const int jobs = text.toInt(&ok);
        if (!ok || jobs < 1 || jobs > kMaxJobs)
            return {std::nullopt, QStringLiteral("%1 is not a number from 1 to %2").arg(quoted(text)).arg(kMaxJobs)};
        // The parsed number is stored rather than the text as typed.
        return {QString::number(jobs), {}};
    }
    case SettingKey::StaleAfter: {
        // "36h" or "2d"; kept as hours.
        const QString trimmed = text.trimmed();
        bool ok = false;
        // The last character is the unit and the rest is the count: "36h" is 36 hours, and "2d" is
        // 48, stored as "48h", the form staleAfterHours chops back. "36" fails the suffix test.
        // hours is qint64, so count * 24 cannot overflow before the 8784-hour limit is compared.
        const int count = trimmed.chopped(trimmed.isEmpty() ? 0 : 1).toInt(&ok);
        const qint64 hours = trimmed.endsWith(u'd') ? qint64{count} * 24 : count;
        if (!ok || !(trimmed.endsWith(u'h') || trimmed.endsWith(u'd')) || count < 1 || hours > kMaxStaleHours)
            return {std::nullopt, QStringLiteral("%1 is not a number of hours (36h) or days (2d), at most %2 days")
                                      .arg(quoted(text))
                                      .arg(kMaxStaleHours / 24)};
        return {QString::number(hours) + u'h', {}};
    }
    case SettingKey::Keep:
    case SettingKey::KeepDays: {
        const int most = key == SettingKey::Keep ? kMaxKeep : kMaxKeepDays;
        bool ok = false;
        const int count = text.toInt(&ok);
        if (!ok || count < 1 || count > most)
            return {std::nullopt, QStringLiteral("%1 is not a number from 1 to %2").arg(quoted(text)).arg(most)};
        return {QString::number(count), {}};
    }
    // The size is only checked here; the trimmed text, not the byte count, is stored.
    case SettingKey::MinFree:
        if (!parseSize(text))
            return {
                std::nullopt,
                QStringLiteral("%1 is not a size (bytes, or a number with K, M, G or T: \"1 GiB\")").arg(quoted(text))};
        return {text.trimmed(), {}};
    case SettingKey::CaFile:
    case SettingKey::MusicFolder:
    case SettingKey::FfmpegFolder: {
        // ca-file, music-folder and ffmpeg-folder share this check; the cleaned absolute path is
        // stored.
        const auto path = absolutePath(text, home);
        if (!path)
            return {std::nullopt, QStringLiteral("%1 is not an absolute path (or one under ~/)").arg(quoted(text))};
        return {*path, {}};
    }
    }
    // Reached only for a value outside the enumeration's ten keys.
    return {std::nullopt, QStringLiteral("unknown key")};
}

Settings loadSettings(const SettingsSources& sources) {
    const QString home = xdg::homeDir(sources.environment);
    Settings settings;
    settings.filePath = sources.filePath;
    // The built-in address passes the same check as any other, and a bad one stops every load
    // before the file is read.
    const ApiAddress builtIn = checkApiAddress(QString::fromStdString(sources.builtInApiBaseUrl));
    if (!builtIn.address)
        refuse(QStringLiteral("the built-in api-base-url \"%1\" (cmake -DSORAMADO_API_BASE_URL) is not an "
                              "https://HOST[:PORT] address: %2")
                   .arg(QString::fromStdString(sources.builtInApiBaseUrl), builtIn.problem));
    settings.values[SettingKey::ApiBaseUrl] = {*builtIn.address, SettingSource::Default, 0};
    settings.values[SettingKey::CaFile] = {QString(), SettingSource::Default, 0};
    settings.values[SettingKey::MusicFolder] = {xdg::musicDir(sources.environment) + QStringLiteral("/soramado"),
                                                SettingSource::Default, 0};
    settings.values[SettingKey::Jobs] = {QStringLiteral("2"), SettingSource::Default, 0};
    settings.values[SettingKey::FfmpegFolder] = {QString(), SettingSource::Default, 0};
    settings.values[SettingKey::FeedBaseUrl] = {QString(), SettingSource::Default, 0};
    settings.values[SettingKey::StaleAfter] = {QStringLiteral("24h"), SettingSource::Default, 0};
    settings.values[SettingKey::Keep] = {QString(), SettingSource::Default, 0};
    settings.values[SettingKey::KeepDays] = {QString(), SettingSource::Default, 0};
    settings.values[SettingKey::MinFree] = {QStringLiteral("1 GiB"), SettingSource::Default, 0};

    // readFileLines already checked every non-empty value with the same key and home, so the
    // dereference here meets a value.
    for (auto& [key, line] : readFileLines(sources.filePath, readSettingsFile(sources.filePath), home)) {
        if (line.text.isEmpty()) continue;
        settings.values[key] = {*checkSettingValue(key, line.text, home).value, SettingSource::File, line.line};
    }
    // Environment variables are read in table order and overwrite the file's values; an empty
    // variable counts as unset.
    for (const SettingName& name : kNames) {
        const QString value = environmentValue(sources.environment, std::string(name.variable).c_str());
        if (value.isEmpty()) continue;
        const CheckedValue checked = checkSettingValue(name.key, value, home);
        if (!checked.value)
            refuse(QStringLiteral("environment variable %1 (%2): %3")
                       .arg(QString::fromLatin1(name.variable.data(), name.variable.size()), nameOf(name.key),
                            checked.problem));
        settings.values[name.key] = {*checked.value, SettingSource::Variable, 0};
    }
    // Options are applied last, so they win over every other level; an empty option is passed
    // over.
    for (const auto& [key, value] : sources.options) {
        if (value.isEmpty()) continue;
        const CheckedValue checked = checkSettingValue(key, value, home);
        if (!checked.value) refuse(QStringLiteral("option --%1: %2").arg(nameOf(key), checked.problem));
        settings.values[key] = {*checked.value, SettingSource::Option, 0};
    }
    return settings;
}

QString writeSetting(const QString& filePath, const QString& key, const QString& value, const QString& home) {
    const auto known = settingKeyNamed(key.toStdString());
    if (!known) refuse(QStringLiteral("unknown key \"%1\"; the keys are %2").arg(key, keyList()));
    // An empty value is allowed and written as key = "", which loading then treats as not given.
    if (!value.isEmpty()) {
        const CheckedValue checked = checkSettingValue(*known, value, home);
        if (!checked.value) refuse(QStringLiteral("%1: %2").arg(key, checked.problem));
    }
    // Only a file that reads as lines can be changed without losing any of them.
    LineFile file = readSettingsFile(filePath);
    // The key's lines are found whatever the others hold, so that a file refused for one line
    // is mended by setting that key again; a key given twice keeps the first place.
    std::vector<qsizetype> own;
    for (qsizetype i = 0; i < file.lines.size(); ++i)
        if (keyOfLine(file.lines.at(i)) == known) own.push_back(i);
    const QString line = key + QStringLiteral(" = ") + quotedIfNeeded(value);
    if (own.empty()) file.lines.append(line);
    else file.lines[own.front()] = line;
    // Later copies are removed from the last one backwards, so no removal shifts an index still to
    // come. With the key at indices 2 and 5, index 2 is replaced and index 5 removed.
    for (std::size_t k = own.size(); k > 1; --k) file.lines.removeAt(own[k - 1]);
    const QByteArray bytes = file.toBytes();
    // This is checked before anything touches the disk, so a result that is too large leaves the
    // file as it was.
    if (bytes.size() > kMaxSmallFileBytes)
        refuse(QStringLiteral("%1: the settings file would be larger than 1 MiB, which soramado does not read; it was "
                              "left as it is")
                   .arg(key));
    try {
        // Folder and file failures are thrown again as SettingsError with their own messages.
        makePrivateFolder(QFileInfo(filePath).absolutePath());
        replaceFile(filePath, bytes);
    } catch (const AppError& error) {
        refuse(error.message());
    }
    try {
        // The lines just written are checked in memory with loadSettings' reader. A problem is
        // returned, not thrown, because the write has already happened.
        readFileLines(filePath, file, home);
    } catch (const AppError& error) {
        return error.message();
    }
    return {};
}

QString describeSource(const Settings& settings, SettingKey key) {
    const Setting& setting = settings.at(key);
    switch (setting.source) {
    case SettingSource::Option: return QStringLiteral("option --") + nameOf(key);
    case SettingSource::Variable:
        return QStringLiteral("environment ") +
               QString::fromLatin1(settingName(key).variable.data(), settingName(key).variable.size());
    case SettingSource::File: return QStringLiteral("file %1 line %2").arg(settings.filePath).arg(setting.line);
    case SettingSource::Default: return QStringLiteral("default");
    }
    return {};
}

}  // namespace soramado
