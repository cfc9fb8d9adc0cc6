/*
 * Checks and decodes byte strings into QString: UTF-8 validation through simdjson, a leading
 * byte-order mark passed over, UTF-16 chosen by its mark, and text split into lines.
 * decodeUtf8Strict validates and throws before handing valid bytes to fromValidUtf8, and
 * decodeByByteOrderMark dispatches to it or to the UTF-16 decoder.
 */
#include "common/TextDecoding.h"

#include "common/AppError.h"

#include <QStringDecoder>
#include <simdjson.h>

namespace soramado::text {

QString invalidUtf8Message() {
    return QStringLiteral("Unicode 文字のマッピングがターゲットのマルチバイト コード ページに存在しません");
}

bool isValidUtf8(std::string_view bytes) noexcept { return simdjson::validate_utf8(bytes.data(), bytes.size()); }

std::string_view skipUtf8Bom(std::string_view bytes) noexcept {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    return bytes;
}

QString decodeUtf8Strict(std::string_view bytes) {
    bytes = skipUtf8Bom(bytes);
    if (!isValidUtf8(bytes)) throw AppError(ErrorKind::EncodingError, invalidUtf8Message());
    // Only one mark is passed over: a second one is text.
    return fromValidUtf8(bytes);
}

QString fromValidUtf8(std::string_view utf8) {
    // ConvertInitialBom makes the decoder keep a leading U+FEFF as a character rather than drop
    // it.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

namespace {

QString decodeUtf16(std::string_view bytes, bool bigEndian) {
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size() / 2));
    // A trailing odd byte is dropped; bytes 41 00 read little-endian give U+0041.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        out.append(QChar(bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first)));
    }
    return out;
}

}  // namespace

QString decodeByByteOrderMark(std::string_view bytes) {
    // The UTF-8 mark is tested first and goes through strict decoding, which may throw.
    if (bytes.starts_with("\xEF\xBB\xBF")) return decodeUtf8Strict(bytes);
    if (bytes.starts_with("\xFF\xFE")) return decodeUtf16(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF")) return decodeUtf16(bytes.substr(2), true);
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// For "a\r\n\nb\r" the lines are "a", "" and "b": CR LF is one break, and the final CR adds
// nothing.
QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n') continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n') ++i;
        start = i + 1;
    }
    if (start < size) lines.append(text.mid(start));
    return lines;
}

}  // namespace soramado::text
