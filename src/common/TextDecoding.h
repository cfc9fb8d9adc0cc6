#pragma once

#include <QString>
#include <QStringList>

#include <string_view>

namespace soramado::text {

// The decoding error's text, shown when bytes that must be UTF-8 are not.
QString invalidUtf8Message();

bool isValidUtf8(std::string_view bytes) noexcept;

// Passes over a leading UTF-8 byte-order mark (EF BB BF).
std::string_view skipUtf8Bom(std::string_view bytes) noexcept;

// Strict UTF-8 with an optional leading mark; anything else throws AppError "EEncodingError".
QString decodeUtf8Strict(std::string_view bytes);

// UTF-8 that is already known valid (a JSON string's text), every character kept:
// QString::fromUtf8 would drop a leading U+FEFF, which here is text and not a mark.
QString fromValidUtf8(std::string_view utf8);

// The encoding comes from a leading mark: EF BB BF is UTF-8 (strict), FF FE UTF-16LE,
// FE FF UTF-16BE. Without a mark the bytes are read in the locale's 8-bit encoding,
// which never fails.
QString decodeByByteOrderMark(std::string_view bytes);

// Lines end at CR LF, at CR or at LF. A break at the very end adds no empty line,
// empty lines inside are kept, nothing is trimmed.
QStringList splitLines(const QString& text);

// One code point as text. QString::fromUcs4 would drop a U+FEFF, taking it for a byte-order mark.
inline QString fromCodePoint(char32_t c) {
    if (!QChar::requiresSurrogates(c)) return QString(QChar(static_cast<char16_t>(c)));
    const QChar pair[] = {QChar(QChar::highSurrogate(c)), QChar(QChar::lowSurrogate(c))};
    return QString(pair, 2);
}

}  // namespace soramado::text
