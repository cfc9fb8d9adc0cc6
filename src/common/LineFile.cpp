#include "common/LineFile.h"

#include "common/AppError.h"
#include "common/SmallFile.h"
#include "common/TextDecoding.h"

#include <string_view>

namespace soramado {

namespace {

// The number of the line holding the first byte that is not UTF-8, counting lines as
// splitLines does.
int firstLineNotUtf8(std::string_view bytes) {
    int line = 1;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        const bool end = i == bytes.size() || bytes[i] == '\n' || bytes[i] == '\r';
        if (!end) continue;
        if (!text::isValidUtf8(bytes.substr(start, i - start))) return line;
        if (i + 1 < bytes.size() && bytes[i] == '\r' && bytes[i + 1] == '\n') ++i;
        start = i + 1;
        ++line;
    }
    return line;
}

}  // namespace

QByteArray LineFile::toBytes() const {
    QByteArray bytes;
    if (byteOrderMark) bytes.append("\xEF\xBB\xBF");
    for (const QString& line : lines) bytes.append((line + lineEnd).toUtf8());
    return bytes;
}

std::optional<LineFile> readLineFile(const QString& path) {
    const std::optional<QByteArray> bytes = readSmallFile(path);
    if (!bytes) return std::nullopt;
    const std::string_view view(bytes->constData(), static_cast<std::size_t>(bytes->size()));
    const std::string_view body = text::skipUtf8Bom(view);
    if (!text::isValidUtf8(body))
        throw AppError(ErrorKind::EncodingError,
                       QStringLiteral("%1 line %2: not UTF-8; save it as UTF-8").arg(path).arg(firstLineNotUtf8(body)));
    LineFile file;
    const QString text = text::decodeUtf8Strict(view);
    file.byteOrderMark = body.size() != view.size();
    file.lines = text::splitLines(text);
    // New lines end as the first line does: a file copied from Windows keeps CR LF.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'\r' && text.at(i) != u'\n') continue;
        file.lineEnd = text.mid(i, 2) == QLatin1String("\r\n") ? QStringLiteral("\r\n") : text.mid(i, 1);
        break;
    }
    return file;
}

}  // namespace soramado
