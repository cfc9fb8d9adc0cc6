#include "playback/RecordingFileName.h"

#include "common/TextDecoding.h"

#include <QFile>

namespace soramado {
namespace {

const QString kExtension = QStringLiteral(".m4a");

bool isForbidden(char32_t c) {
    switch (c) {
    case U'\\':
    case U'/':
    case U':':
    case U'*':
    case U'?':
    case U'"':
    case U'<':
    case U'>':
    case U'|': return true;
    default:
        // The bidirectional embeddings, overrides and isolates: they make a name read as
        // something else, ".m4a" included.
        return c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || (c >= 0x202a && c <= 0x202e) ||
               (c >= 0x2066 && c <= 0x2069);
    }
}

int encodedLength(const QString& text) { return static_cast<int>(QFile::encodeName(text).size()); }

}  // namespace

QString safeFileName(const QString& text, const QString& extension) {
    // Walk whole code points, so a surrogate pair is either kept or dropped together.
    QString name;
    bool leading = true;
    const int budget = kMaxFileNameBytes - encodedLength(extension);
    int used = 0;
    for (char32_t c : text.toUcs4()) {
        // Leading dots would hide the file, or make "." and "..".
        leading = leading && c == U'.';
        const QString piece = isForbidden(c) || leading ? QStringLiteral("_") : text::fromCodePoint(c);
        const int length = encodedLength(piece);
        if (used + length > budget) break;
        name += piece;
        used += length;
    }
    // An empty text would give the hidden ".m4a", or no name at all.
    if (name.isEmpty()) name = QStringLiteral("_");
    return name + extension;
}

QString recordingFileName(const QString& title) {
    QString name = safeFileName(title, kExtension);
    if (name.startsWith(QLatin1Char('-'))) name.prepend(QStringLiteral("./"));
    return name;
}

}  // namespace soramado
