#include "podcast/XmlText.h"

#include <QString>

namespace soramado {

namespace {

// XML 1.0's Char production below U+10000 (every character above it is allowed), without the
// control characters it allows but asks authors to avoid (U+007F to U+009F).
bool isWritten(char16_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD);
}

}  // namespace

QByteArray xmlText(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A pair stands for one character above U+FFFF; a lone surrogate for none at all.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        case u'\r': out += QLatin1String("&#13;"); break;
        default: out += c.isSurrogate() || !isWritten(c.unicode()) ? QChar(QChar::ReplacementCharacter) : c;
        }
    }
    return out.toUtf8();
}

}  // namespace soramado
