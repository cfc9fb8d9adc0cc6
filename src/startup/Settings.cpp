#include "startup/Settings.h"

#include "common/AppError.h"
#include "common/LineFile.h"
#include "common/PrivateFiles.h"
#include "startup/XdgPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace soramado {

namespace {

constexpr int kMaxJobs = 16;

const std::array<SettingName, 5> kNames{{
    {SettingKey::ApiBaseUrl, "api-base-url", "SORAMADO_API_BASE_URL"},
    {SettingKey::CaFile, "ca-file", "SORAMADO_CA_FILE"},
    {SettingKey::MusicFolder, "music-folder", "SORAMADO_MUSIC_FOLDER"},
    {SettingKey::Jobs, "jobs", "SORAMADO_JOBS"},
    {SettingKey::FfmpegFolder, "ffmpeg-folder", "SORAMADO_FFMPEG_FOLDER"},
}};

QString nameOf(SettingKey key) {
    return QString::fromLatin1(settingName(key).name.data(), settingName(key).name.size());
}

QString keyList() {
    QStringList names;
    for (const SettingName& name : kNames) names << QString::fromLatin1(name.name.data(), name.name.size());
    return names.join(QStringLiteral(", "));
}

[[noreturn]] void refuse(const QString& message) { throw AppError(ErrorKind::SettingsError, message); }

QString quoted(const QString& text) { return u'"' + text + u'"'; }

// A path as the user wrote it: "~/" stands for the home folder; anything else must be absolute.
std::optional<QString> absolutePath(const QString& text, const QString& home) {
    QString path = text;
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
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';')) return std::nullopt;
    const QString where = QStringLiteral("%1 line %2").arg(path).arg(number);
    if (line.startsWith(u'[')) {
        if (line.compare(QLatin1String("[General]"), Qt::CaseInsensitive) == 0) return std::nullopt;
        refuse(QStringLiteral("%1: unknown section %2; the settings need no section (or [General])").arg(where, line));
    }
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0) refuse(QStringLiteral("%1: \"%2\" is not KEY = VALUE").arg(where, line));
    const QString name = line.left(equals).trimmed();
    const auto key = settingKeyNamed(name.toStdString());
    if (!key) refuse(QStringLiteral("%1: unknown key \"%2\"; the keys are %3").arg(where, name, keyList()));
    QString value = line.mid(equals + 1).trimmed();
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"')) {
        // QSettings' quoting: backslash escapes the next character.
        const QString inner = value.mid(1, value.size() - 2);
        value.clear();
        for (qsizetype i = 0; i < inner.size(); ++i) {
            if (inner.at(i) == u'\\' && i + 1 < inner.size()) ++i;
            value.append(inner.at(i));
        }
    }
    return FileLine{*key, value, number};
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
        return readLineFile(path).value_or(LineFile{});
    } catch (const AppError& error) {
        // The file's own words name it already; what counts here is that it stops the run.
        refuse(error.message());
    }
}

QString quotedIfNeeded(const QString& value) {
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

const std::array<SettingName, 5>& settingNames() { return kNames; }

const SettingName& settingName(SettingKey key) {
    for (const SettingName& name : kNames)
        if (name.key == key) return name;
    return kNames.front();
}

std::optional<SettingKey> settingKeyNamed(std::string_view name) {
    for (const SettingName& entry : kNames)
        if (entry.name == name) return entry.key;
    return std::nullopt;
}

QString settingsFilePath(const Environment& environment) {
    return QDir(xdg::configHome(environment)).filePath(QStringLiteral("soramado/soramado.conf"));
}

CheckedValue checkSettingValue(SettingKey key, const QString& text, const QString& home) {
    switch (key) {
    case SettingKey::ApiBaseUrl: {
        QString base = text;
        while (base.endsWith(u'/')) base.chop(1);
        const QUrl url(base, QUrl::StrictMode);
        if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() || base.contains(u' '))
            return {std::nullopt, QStringLiteral("%1 is not an https://HOST[:PORT] address").arg(quoted(text))};
        return {base, {}};
    }
    case SettingKey::Jobs: {
        bool ok = false;
        const int jobs = text.toInt(&ok);
        if (!ok || jobs < 1 || jobs > kMaxJobs)
            return {std::nullopt, QStringLiteral("%1 is not a number from 1 to %2").arg(quoted(text)).arg(kMaxJobs)};
        return {QString::number(jobs), {}};
    }
    case SettingKey::CaFile:
    case SettingKey::MusicFolder:
    case SettingKey::FfmpegFolder: {
        const auto path = absolutePath(text, home);
        if (!path)
            return {std::nullopt, QStringLiteral("%1 is not an absolute path (or one under ~/)").arg(quoted(text))};
        return {*path, {}};
    }
    }
    return {std::nullopt, QStringLiteral("unknown key")};
}

Settings loadSettings(const SettingsSources& sources) {
    const QString home = xdg::homeDir(sources.environment);
    Settings settings;
    settings.filePath = sources.filePath;
    QString builtIn = QString::fromStdString(sources.builtInApiBaseUrl);
    while (builtIn.endsWith(u'/')) builtIn.chop(1);
    settings.values[SettingKey::ApiBaseUrl] = {builtIn, SettingSource::Default, 0};
    settings.values[SettingKey::CaFile] = {QString(), SettingSource::Default, 0};
    settings.values[SettingKey::MusicFolder] = {xdg::musicDir(sources.environment) + QStringLiteral("/soramado"),
                                                SettingSource::Default, 0};
    settings.values[SettingKey::Jobs] = {QStringLiteral("2"), SettingSource::Default, 0};
    settings.values[SettingKey::FfmpegFolder] = {QString(), SettingSource::Default, 0};

    for (auto& [key, line] : readFileLines(sources.filePath, readSettingsFile(sources.filePath), home)) {
        if (line.text.isEmpty()) continue;
        settings.values[key] = {*checkSettingValue(key, line.text, home).value, SettingSource::File, line.line};
    }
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
    for (const auto& [key, value] : sources.options) {
        if (value.isEmpty()) continue;
        const CheckedValue checked = checkSettingValue(key, value, home);
        if (!checked.value) refuse(QStringLiteral("option --%1: %2").arg(nameOf(key), checked.problem));
        settings.values[key] = {*checked.value, SettingSource::Option, 0};
    }
    return settings;
}

void writeSetting(const QString& filePath, const QString& key, const QString& value, const QString& home) {
    const auto known = settingKeyNamed(key.toStdString());
    if (!known) refuse(QStringLiteral("unknown key \"%1\"; the keys are %2").arg(key, keyList()));
    if (!value.isEmpty()) {
        const CheckedValue checked = checkSettingValue(*known, value, home);
        if (!checked.value) refuse(QStringLiteral("%1: %2").arg(key, checked.problem));
    }
    LineFile file = readSettingsFile(filePath);
    const std::map<SettingKey, FileLine> lines = readFileLines(filePath, file, home);
    const QString line = key + QStringLiteral(" = ") + quotedIfNeeded(value);
    if (const auto found = lines.find(*known); found != lines.end()) file.lines[found->second.line - 1] = line;
    else file.lines.append(line);
    try {
        makePrivateFolder(QFileInfo(filePath).absolutePath());
        replaceFile(filePath, file.toBytes());
    } catch (const AppError& error) {
        refuse(error.message());
    }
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
