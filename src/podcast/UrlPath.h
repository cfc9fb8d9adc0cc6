#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace soramado {

// `bytes` with every byte but RFC 3986's unreserved characters (A-Z a-z 0-9 - . _ ~) written as
// %XX: one path segment of a URL, whatever the file name holds ("/" included).
QString percentEncoded(const QByteArray& bytes);

// The address of `file` when a web server serves `folder` at `baseUrl` (which ends in "/"): the
// path below the folder, each segment's name as the file system holds it (its bytes) encoded
// by percentEncoded, joined by "/". Nothing when the file does not lie below the folder.
std::optional<QString> urlBelow(const QString& baseUrl, const QString& folder, const QString& file);

}  // namespace soramado
