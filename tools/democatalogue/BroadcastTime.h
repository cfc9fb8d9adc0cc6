#pragma once

#include <chrono>
#include <string>

namespace soramado::demo {

using Seconds = std::chrono::sys_seconds;

// Broadcast times are Japan Standard Time, which has no daylight saving: a fixed +09:00.
inline constexpr std::chrono::hours kJstOffset{9};

// "2026-12-14T21:00:00+09:00"
std::string isoJst(Seconds instant);
// "2026年12月14日(月)午後9:00" followed by `suffix` (e.g. "放送")
std::string japaneseDate(Seconds instant, const std::string& suffix);
// The calendar day in Japan at `instant`, as the UTC instant of that day's JST midnight.
Seconds jstMidnight(Seconds instant);
// 0 = Sunday .. 6 = Saturday, in Japan.
int jstWeekday(Seconds instant);

}  // namespace soramado::demo
