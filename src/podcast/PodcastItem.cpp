/*
 * Converts one recorded EpisodeEntry into a PodcastItem and supplies the date handling feeds need:
 * choosing a publish time, ordering items newest first and formatting RFC 822 dates. podcastItem
 * calls publishedAt, which prefers a start time with an offset taken from the id over the air day
 * and the recording time.
 */
#include "podcast/PodcastItem.h"

#include "catalogue/EpisodeDuration.h"
#include "podcast/UrlPath.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace soramado {

namespace {

// A start time with an offset ("2026-12-14T06:00:00+09:00"); one without would be read in the
// local time of whichever machine writes the feed.
std::optional<QDateTime> startWithOffset(const QString& text) {
    // The pattern demands only a date, hour and minute, and a final Z, ±hh:mm or ±hhmm; anything
    // between, such as fractions of seconds, is left to QDateTime to accept or refuse.
    static const QRegularExpression shape(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(:\d{2})?.*(Z|[+-]\d{2}:?\d{2})$)"));
    if (!shape.match(text).hasMatch()) return std::nullopt;
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid()) return std::nullopt;
    return time;
}

}  // namespace

std::optional<QDateTime> publishedAt(const EpisodeEntry& entry) {
    if (auto start = startWithOffset(EpisodeStartText(entry.info.id))) return start;
    const QDate day = QDate::fromString(entry.info.airDate, QStringLiteral("yyyy-MM-dd"));
    // An air day alone becomes 00:00 UTC: "2026-12-14" is later written as "Mon, 14 Dec 2026
    // 00:00:00 +0000".
    if (day.isValid()) return QDateTime(day, QTime(0, 0), QTimeZone::utc());
    if (entry.recordedAt && entry.recordedAt->isValid()) return entry.recordedAt->toUTC();
    return std::nullopt;
}

std::optional<PodcastItem> podcastItem(const EpisodeEntry& entry, const FeedPlace& place) {
    // No item is made when the entry is not recorded, has no file or has an unknown size; a file
    // outside the music folder gets no URL and is skipped too.
    if (entry.state != EpisodeState::Recorded || entry.file.isEmpty() || !entry.bytes) return std::nullopt;
    const std::optional<QString> url = urlBelow(place.baseUrl, place.musicFolder, entry.file);
    if (!url) return std::nullopt;
    PodcastItem item;
    item.guid = entry.info.id;
    item.title = entry.info.episodeTitle;
    item.series = entry.info.seriesTitle;
    item.url = *url;
    item.bytes = *entry.bytes;
    // NaN, infinities and negative values give no duration; 1799.6 s rounds to 1800.
    if (entry.seconds && std::isfinite(*entry.seconds) && *entry.seconds >= 0)
        item.seconds = std::llround(*entry.seconds);
    item.published = publishedAt(entry);
    return item;
}

void sortNewestFirst(std::vector<PodcastItem>& items) {
    std::sort(items.begin(), items.end(), [](const PodcastItem& a, const PodcastItem& b) {
        // Items with a time sort before those without, and later times sort first. Ties fall to
        // guid, so the order is total.
        if (a.published.has_value() != b.published.has_value()) return a.published.has_value();
        if (a.published && *a.published != *b.published) return *a.published > *b.published;
        return a.guid < b.guid;
    });
}

QString rfc822Date(const QDateTime& time) {
    static const char* const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate date = time.date();
    // The offset is in minutes: +09:00 gives 540 and "+0900", and -03:30 gives -210, magnitude
    // 210, and "-0330".
    const int offset = time.offsetFromUtc() / 60;
    const int magnitude = std::abs(offset);
    // dayOfWeek runs from 1 (Monday) to 7 and month from 1 to 12, hence the -1 when indexing the
    // tables.
    return QStringLiteral("%1, %2 %3 %4 %5 %6%7%8")
        .arg(QLatin1String(kDays[date.dayOfWeek() - 1]))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(kMonths[date.month() - 1]))
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(time.time().toString(QStringLiteral("HH:mm:ss")))
        .arg(QChar(offset < 0 ? u'-' : u'+'))
        .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
        .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace soramado
