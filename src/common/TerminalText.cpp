/*
 * Rewrites terminal control characters in a string as visible hex tokens and leaves all other
 * characters unchanged.
 */
#include "common/TerminalText.h"

namespace soramado {

QString withVisibleControls(const QString& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (!isTerminalControl(unit)) {
            out += c;
            continue;
        }
        // Every control is at most 0x9F, so two hex digits suffice: ESC (0x1B) becomes <0x1B>.
        out += QLatin1String("<0x");
        out += QLatin1Char(kHex[unit >> 4]);
        out += QLatin1Char(kHex[unit & 0xF]);
        out += QLatin1Char('>');
    }
    return out;
}

}  // namespace soramado
