#pragma once

#include <QString>
#include <QtGlobal>

namespace soramado {

// Reads an ISO 8601 date-time ("2024-05-01T06:00:00.5+09:00", basic forms such as
// "20240501T060000Z" too) as an instant, in milliseconds since the epoch; digits past the
// milliseconds are dropped. Without an offset the time is local time.
// Throws AppError "EDateTimeException" naming the part that is malformed (date, time or
// offset), or "EConvertError" for a well-formed text that names no real date or time
// (month 13, 25:00). Every message carries the whole text.
qint64 isoDateTimeToMSecs(const QString& text);

}  // namespace soramado
