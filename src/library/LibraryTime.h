#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace soramado {

class SqliteStatement;

// A time as the library stores it: UTC, ISO 8601, whole seconds.
QString libraryTimeText(const QDateTime& time);

// The time stored in `column` of the row; nothing when the column is NULL.
std::optional<QDateTime> libraryTimeOf(const SqliteStatement& row, int column);

}  // namespace soramado
