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

}  // namespace

int encodedBytes(const QString& text) { return static_cast<int>(QFile::encodeName(text).size()); }

QString cutToEncodedBytes(const QString& text, int maxBytes) {
    // Walk whole code points, so a surrogate pair is either kept or dropped together.
    QString kept;
    int used = 0;
    for (char32_t c : text.toUcs4()) {
        const QString piece = text::fromCodePoint(c);
        used += encodedBytes(piece);
        if (used > maxBytes) break;
        kept += piece;
    }
    return kept;
}

QString safeFileName(const QString& text, const QString& extension) {
    QString name;
    bool leading = true;
    for (char32_t c : text.toUcs4()) {
        // Leading dots would hide the file, or make "." and "..".
        leading = leading && c == U'.';
        name += isForbidden(c) || leading ? QStringLiteral("_") : text::fromCodePoint(c);
    }
    name = cutToEncodedBytes(name, kMaxFileNameBytes - encodedBytes(extension));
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
