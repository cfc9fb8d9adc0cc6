#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace soramado {

// A small UTF-8 text file of lines as it stands, so that a change keeps its byte-order mark,
// its line ends and the lines it does not touch.
struct LineFile {
    bool byteOrderMark = false;
    QString lineEnd = QStringLiteral("\n");  // as the first line ends: LF, CR LF or CR
    QStringList lines;

    QByteArray toBytes() const;
};

// The file at `path` read as readSmallFile reads it, or nothing when there is none. Lines end
// at CR LF, CR or LF. Throws AppError "EFOpenError" as readSmallFile does, and AppError
// "EEncodingError" "<path> line N: not UTF-8; save it as UTF-8" for bytes that are not.
std::optional<LineFile> readLineFile(const QString& path);

}  // namespace soramado
