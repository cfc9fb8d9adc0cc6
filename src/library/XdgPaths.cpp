#include "library/XdgPaths.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace soramado::xdg {
namespace {

// A base directory from the environment; unset, empty and relative values fall back.
QString baseDirectory(const char* variable, const QString& fallbackUnderHome) {
    const QString value = qEnvironmentVariable(variable);
    if (QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
    return QDir::cleanPath(QDir::homePath() + u'/' + fallbackUnderHome);
}

// The value of one line of user-dirs.dirs: "$HOME/Music" or "/abs/path" in double quotes,
// backslash escaping the next character, as xdg-user-dirs writes and reads it.
std::optional<QString> userDirValue(const QString& quoted) {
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
        return QDir::cleanPath(QDir::homePath() + rest);
    }
    if (!value.startsWith(u'/')) return std::nullopt;
    return QDir::cleanPath(value);
}

}  // namespace

QString configHome() { return baseDirectory("XDG_CONFIG_HOME", QStringLiteral(".config")); }

QString dataHome() { return baseDirectory("XDG_DATA_HOME", QStringLiteral(".local/share")); }

std::optional<QString> runtimeDir() {
    const QString value = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!QDir::isAbsolutePath(value)) return std::nullopt;
    return QDir::cleanPath(value);
}

QString musicDir() {
    QString found = QDir::homePath() + QStringLiteral("/Music");
    QFile file(QDir(configHome()).filePath(QStringLiteral("user-dirs.dirs")));
    if (!file.open(QIODevice::ReadOnly)) return found;
    static const QRegularExpression line(QStringLiteral(R"(^\s*XDG_MUSIC_DIR\s*=\s*(.*?)\s*$)"));
    // The file is a shell fragment written by xdg-user-dirs-update; the last setting wins.
    for (const QByteArray& bytes : file.readAll().split('\n')) {
        const auto match = line.match(QString::fromUtf8(bytes));
        if (!match.hasMatch()) continue;
        if (const auto value = userDirValue(match.captured(1))) found = *value;
    }
    return found;
}

}  // namespace soramado::xdg
