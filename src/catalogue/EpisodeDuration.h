#pragma once

#include <QString>

#include <cstdint>

namespace soramado {

// The whole seconds between the start and the end time held in an episode's `aa_contents_id`.
// The start time follows the first ";" that stands before a four-digit year and "-" (from the
// beginning when there is none); the end time is everything after the first "_" (all of the
// text when there is none); the start is cut to the end's length. The two are compared as
// instants and the absolute difference is given. Throws AppError as isoDateTimeToMSecs does,
// its message naming the start or the end text as cut from the id (the start is read first),
// or "ERangeError" when the difference does not fit in 32 bits.
int32_t EpisodeDuration(const QString& aaContentsId);

// The start time as EpisodeDuration cuts it from the id, unread.
QString EpisodeStartText(const QString& aaContentsId);

// The broadcast's day, YYYY-MM-DD, as the start time gives it in the broadcaster's own offset;
// empty when the id holds no start time.
QString airDayOf(const QString& aaContentsId);

}  // namespace soramado
