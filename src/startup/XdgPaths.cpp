#include "startup/XdgPaths.h"

#include "common/SmallFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <pwd.h>
#include <unistd.h>

#include <array>

namespace soramado::xdg {
namespace {

// A base directory from the environment; unset, empty and relative values fall back.
QString baseDirectory(const Environment& environment, const char* variable, const QString& fallbackUnderHome) {
    const QString value = environmentValue(environment, variable);
    if (QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
    return QDir::cleanPath(homeDir(environment) + u'/' + fallbackUnderHome);
}

// The value of one line of user-dirs.dirs: "$HOME/Music" or "/abs/path" in double quotes,
// backslash escaping the next character, as xdg-user-dirs writes and reads it.
std::optional<QString> userDirValue(const QString& quoted, const QString& home) {
    if (quoted.size() < 2 || !quoted.startsWith(u'"') || !quoted.endsWith(u'"')) return std::nullopt;
    QString value;
    const QString inner = quoted.mid(1, quoted.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner.at(i) == u'\\' && i + 1 < inner.size()) ++i;
        value.append(inner.at(i));
    }
    if (value.startsWith(QLatin1String("$HOME"))) {
        const QString rest = value.mid(5);
        if (!rest.isEmpty() && !rest.startsWith(u'/')) return std::nullopt;
        return QDir::cleanPath(home + rest);
    }
    if (!value.startsWith(u'/')) return std::nullopt;
    return QDir::cleanPath(value);
}

}  // namespace

QString homeDir(const Environment& environment) {
    const QString home = environmentValue(environment, "HOME");
    if (QDir::isAbsolutePath(home)) return QDir::cleanPath(home);
    // Without HOME (a service started with an empty environment) the account says where.
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::array<char, 4096> buffer{};
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr)
        return QDir::cleanPath(QFile::decodeName(found->pw_dir));
    return QStringLiteral("/");
}

QString configHome(const Environment& environment) {
    return baseDirectory(environment, "XDG_CONFIG_HOME", QStringLiteral(".config"));
}

QString dataHome(const Environment& environment) {
    return baseDirectory(environment, "XDG_DATA_HOME", QStringLiteral(".local/share"));
}

std::optional<QString> runtimeDir(const Environment& environment) {
    const QString value = environmentValue(environment, "XDG_RUNTIME_DIR");
    if (!QDir::isAbsolutePath(value)) return std::nullopt;
    return QDir::cleanPath(value);
}

QString musicDir(const Environment& environment) {
    const QString home = homeDir(environment);
    QString found = home + QStringLiteral("/Music");
    const auto bytes = readSmallFile(QDir(configHome(environment)).filePath(QStringLiteral("user-dirs.dirs")));
    if (!bytes) return found;
    static const QRegularExpression line(QStringLiteral(R"(^\s*XDG_MUSIC_DIR\s*=\s*(.*?)\s*$)"));
    // The file is a shell fragment written by xdg-user-dirs-update; the last setting wins.
    for (const QByteArray& text : bytes->split('\n')) {
        const auto match = line.match(QString::fromUtf8(text));
        if (!match.hasMatch()) continue;
        if (const auto value = userDirValue(match.captured(1), home)) found = *value;
    }
    return found;
}

}  // namespace soramado::xdg
