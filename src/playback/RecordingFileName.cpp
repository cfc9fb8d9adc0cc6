#include "RecordingFileName.h"

#include <QFile>

namespace soramado {
namespace {

const QString kExtension = QStringLiteral(".m4a");

bool isForbidden(char32_t c) {
    switch (c) {
    case U'\\': case U'/': case U':': case U'*': case U'?':
    case U'"': case U'<': case U'>': case U'|':
        return true;
    default:
        return c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0);
    }
}

int encodedLength(const QString& text) {
    return static_cast<int>(QFile::encodeName(text).size());
}

}  // namespace

QString safeFileName(const QString& text, const QString& extension) {
    // Walk whole code points, so a surrogate pair is either kept or dropped together.
    QString name;
    const int budget = kMaxFileNameBytes - encodedLength(extension);
    int used = 0;
    for (char32_t c : text.toUcs4()) {
        const QString piece = isForbidden(c) ? QStringLiteral("_") : QString::fromUcs4(&c, 1);
        const int length = encodedLength(piece);
        if (used + length > budget) break;
        name += piece;
        used += length;
    }
    name += extension;
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return QStringLiteral("_");
    return name;
}

QString recordingFileName(const QString& title) {
    QString name = safeFileName(title, kExtension);
    if (name.startsWith(QLatin1Char('-'))) name.prepend(QStringLiteral("./"));
    return name;
}

}  // namespace soramado
