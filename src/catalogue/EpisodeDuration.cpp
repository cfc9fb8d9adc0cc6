/*
 * Cuts the start and end times out of an episode's aa_contents_id and turns them into a duration
 * in seconds or a broadcast day. startIndex finds where the start text begins and EpisodeStartText
 * cuts it to the length of the end text. EpisodeDuration and airDayOf both read that cut text.
 */
#include "catalogue/EpisodeDuration.h"

#include "catalogue/IsoDateTime.h"
#include "common/AppError.h"

#include <QRegularExpression>

#include <cstdlib>
#include <limits>

namespace soramado {

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Index just past the ";" of the first ";YYYY-", or 0.
qsizetype startIndex(const QString& id) {
    // The loop stops while i + 5 is still an index, so id[i + 5] is read only inside the text; an
    // id shorter than six units yields 0.
    for (qsizetype i = 0; i + 5 < id.size(); ++i) {
        if (id[i] == u';' && isDigit(id[i + 1]) && isDigit(id[i + 2]) && isDigit(id[i + 3]) && isDigit(id[i + 4]) &&
            id[i + 5] == u'-')
            return i + 1;
    }
    return 0;
}

}  // namespace

QString EpisodeStartText(const QString& aaContentsId) {
    const qsizetype underscore = aaContentsId.indexOf(u'_');
    // With no "_", underscore is -1 and the length is the whole size. Example:
    // "a;2024-05-01T06:00:00+09:00_2024-05-01T06:30:00+09:00" starts at index 2 and keeps 25
    // units, exactly its own start time.
    return aaContentsId.mid(startIndex(aaContentsId), aaContentsId.size() - underscore - 1);
}

int32_t EpisodeDuration(const QString& aaContentsId) {
    const QString end = aaContentsId.mid(aaContentsId.indexOf(u'_') + 1);
    const QString start = EpisodeStartText(aaContentsId);

    const qint64 startMs = isoDateTimeToMSecs(start);
    const qint64 endMs = isoDateTimeToMSecs(end);
    // The order does not matter: an end before the start still gives a positive count. For the
    // example above, the result is 1800.
    const qint64 seconds = std::llabs(endMs - startMs) / 1000;
    if (seconds > std::numeric_limits<int32_t>::max())
        throw AppError(ErrorKind::RangeError, QStringLiteral("Episode duration out of range: %1").arg(aaContentsId));
    return static_cast<int32_t>(seconds);
}

QString airDayOf(const QString& aaContentsId) {
    if (aaContentsId.isEmpty()) return {};
    // The hyphens are optional in the match and always present in the result, so "20240501T..."
    // gives "2024-05-01".
    static const QRegularExpression day(QStringLiteral("^(\\d{4})-?(\\d{2})-?(\\d{2})T"));
    const auto match = day.match(EpisodeStartText(aaContentsId));
    if (!match.hasMatch()) return {};
    return match.captured(1) + u'-' + match.captured(2) + u'-' + match.captured(3);
}

}  // namespace soramado
