/*
 * Parses ISO 8601 date-times by hand into Fields and lets QDate, QTime and QDateTime judge and
 * convert them. isoDateTimeToMSecs splits the text at the first "T", then at the first "Z", "+" or
 * "-" after it. It hands the parts to readDate, readTime and readOffset, which check only the
 * shape. Real ranges are checked afterwards, and each failure throws through fail with the whole
 * text.
 */
#include "catalogue/IsoDateTime.h"

#include "common/AppError.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <optional>

namespace soramado {

namespace {

[[noreturn]] void fail(ErrorKind kind, const char* format, const QString& text) {
    throw AppError(kind, QString::fromUtf8(format).arg(text));
}

// Reads `count` ASCII digits at `at`, moving `at` past them.
std::optional<int> digits(QStringView s, qsizetype& at, int count) {
    // On failure, at is left where it was, so the caller can still test the character there.
    if (at + count > s.size()) return std::nullopt;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = s[at + i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    at += count;
    return value;
}

bool take(QStringView s, qsizetype& at, char16_t c) {
    if (at < s.size() && s[at] == c) {
        ++at;
        return true;
    }
    return false;
}

struct Fields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
};

// YYYY-MM-DD or YYYYMMDD.
bool readDate(QStringView s, Fields& f) {
    qsizetype at = 0;
    const auto year = digits(s, at, 4);
    // The first "-" decides the form. "2024-05-01" and "20240501" pass, while "2024-0501" lacks
    // the second "-" and "202405-01" fails because "-0" is no day.
    const bool extended = take(s, at, u'-');
    const auto month = digits(s, at, 2);
    if (extended && !take(s, at, u'-')) return false;
    const auto day = digits(s, at, 2);
    // Failed digits leave at unmoved, so a bad year is caught only here, together with any
    // leftover text.
    if (!year || !month || !day || at != s.size()) return false;
    f.year = *year, f.month = *month, f.day = *day;
    return true;
}

// hh:mm[:ss[.f]] or hhmm[ss[.f]]; "," may stand for ".".
bool readTime(QStringView s, Fields& f) {
    qsizetype at = 0;
    const auto hour = digits(s, at, 2);
    const bool extended = take(s, at, u':');
    const auto minute = digits(s, at, 2);
    if (!hour || !minute) return false;
    f.hour = *hour, f.minute = *minute;
    if (at < s.size()) {
        // Seconds must follow the form of the minutes: "06:00:00" and "060000" pass, but "06:0000"
        // does not.
        if (extended && !take(s, at, u':')) return false;
        const auto second = digits(s, at, 2);
        if (!second) return false;
        f.second = *second;
        if (take(s, at, u'.') || take(s, at, u',')) {
            const qsizetype first = at;
            int scale = 100;
            while (at < s.size() && s[at] >= u'0' && s[at] <= u'9') {
                // scale goes 100, 10, 1, then 0, so digits past the third add nothing. ".5" gives
                // 500 ms and ".1234" gives 123.
                f.msec += (s[at].unicode() - u'0') * scale;
                scale /= 10;
                ++at;
            }
            if (at == first) return false;
        }
    }
    return at == s.size();
}

// Z, +hh, +hhmm or +hh:mm (or "-"); seconds east of UTC.
std::optional<int> readOffset(QStringView s) {
    if (s == u"Z") return 0;
    qsizetype at = 0;
    const int sign = take(s, at, u'+') ? 1 : take(s, at, u'-') ? -1 : 0;
    const auto hours = digits(s, at, 2);
    if (!sign || !hours) return std::nullopt;
    int minutes = 0;
    if (at < s.size()) {
        // The ":" is optional whatever form the time used, so "+09:00", "+0900" and "+09" all
        // read.
        take(s, at, u':');
        const auto m = digits(s, at, 2);
        if (!m) return std::nullopt;
        minutes = *m;
    }
    if (at != s.size() || *hours > 23 || minutes > 59) return std::nullopt;
    // Example: "+09:00" gives 32400 seconds and "-05:30" gives -19800.
    return sign * (*hours * 3600 + minutes * 60);
}

}  // namespace

qint64 isoDateTimeToMSecs(const QString& text) {
    const QStringView s(text);
    const qsizetype t = s.indexOf(u'T');
    Fields f;
    // The date is checked before the "T" is looked for. So "2024-13" fails as a date, but
    // "2024-05-01" with no time fails as a time.
    if (!readDate(t < 0 ? s : s.left(t), f)) fail(ErrorKind::DateTimeException, "日付文字列が無効です: %1", text);
    if (t < 0) fail(ErrorKind::DateTimeException, "時刻文字列が無効です: %1", text);

    const QStringView rest = s.mid(t + 1);
    qsizetype zone = 0;
    while (zone < rest.size() && rest[zone] != u'Z' && rest[zone] != u'+' && rest[zone] != u'-') ++zone;
    if (!readTime(rest.left(zone), f)) fail(ErrorKind::DateTimeException, "時刻文字列が無効です: %1", text);
    std::optional<int> offset;
    if (zone < rest.size()) {
        offset = readOffset(rest.mid(zone));
        if (!offset) fail(ErrorKind::DateTimeException, "時刻オフセット文字列が無効です: %1", text);
    }

    const QDate date(f.year, f.month, f.day);
    const QTime time(f.hour, f.minute, f.second, f.msec);
    // QDate has no year 0, which ISO 8601 would call 1 BC.
    if (f.year == 0 || !date.isValid() || !time.isValid())
        fail(ErrorKind::ConvertError, "'%1' は日付または時刻ではありません", text);
    const QDateTime instant =
        offset ? QDateTime(date, time, Qt::OffsetFromUTC, *offset) : QDateTime(date, time, Qt::LocalTime);
    // A local time that a clock change skips names no instant.
    if (!instant.isValid()) fail(ErrorKind::ConvertError, "'%1' は日付または時刻ではありません", text);
    // Example: "2024-05-01T06:00:00+09:00" is 2024-04-30T21:00:00Z, which gives 1714510800000.
    return instant.toMSecsSinceEpoch();
}

}  // namespace soramado
