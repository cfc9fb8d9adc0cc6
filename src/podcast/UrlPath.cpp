/*
 * Turns a file below the served music folder into its web address. urlBelow cuts the cleaned
 * folder path off the cleaned file path, encodes each remaining segment's file-system bytes with
 * percentEncoded, and appends the joined segments to the base URL.
 */
#include "podcast/UrlPath.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace soramado {

namespace {

bool isUnreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}  // namespace

QString percentEncoded(const QByteArray& bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        if (isUnreserved(c)) {
            out += QLatin1Char(c);
            continue;
        }
        // The cast to unsigned makes bytes above 0x7F shift as 0 to 255, so both hex indexes stay
        // inside kHex; 0xE3 gives "%E3".
        const auto byte = static_cast<unsigned char>(c);
        out += QLatin1Char('%');
        out += QLatin1Char(kHex[byte >> 4]);
        out += QLatin1Char(kHex[byte & 0xF]);
    }
    return out;
}

std::optional<QString> urlBelow(const QString& baseUrl, const QString& folder, const QString& file) {
    QString prefix = QDir::cleanPath(folder);
    // The folder must end in "/", so that /music does not claim /musicbox/a.m4a as lying below it.
    if (!prefix.endsWith(u'/')) prefix += u'/';
    const QString path = QDir::cleanPath(file);
    // A relative folder, a file outside it, or the folder itself gives nothing.
    if (!QDir::isAbsolutePath(prefix) || !path.startsWith(prefix) || path.size() == prefix.size()) return std::nullopt;
    QStringList segments;
    // Segments are encoded one by one, so the joining slashes stay literal: "a b/c.m4a" gives
    // "a%20b/c.m4a".
    for (const QString& segment : path.mid(prefix.size()).split(u'/'))
        segments << percentEncoded(QFile::encodeName(segment));
    return baseUrl + segments.join(u'/');
}

}  // namespace soramado
