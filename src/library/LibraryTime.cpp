/*
 * Converts times to and from the text the library stores, and reads a NULL column as no time.
 */
#include "library/LibraryTime.h"

#include "library/SqliteStatement.h"

namespace soramado {

QString libraryTimeText(const QDateTime& time) {
    QDateTime utc = time.toUTC();
    // Drops the milliseconds, so 12:30:05.750 is written as 12:30:05.
    utc.setTime(QTime(utc.time().hour(), utc.time().minute(), utc.time().second()));
    return utc.toString(Qt::ISODate);
}

std::optional<QDateTime> libraryTimeOf(const SqliteStatement& row, int column) {
    if (row.isNull(column)) return std::nullopt;
    return QDateTime::fromString(row.text(column), Qt::ISODate);
}

}  // namespace soramado
