/*
 * Formats and splits broadcast instants on Japan's calendar. Each function first adds the fixed
 * nine-hour offset to the UTC instant and then floors to whole days, so the date, the clock time
 * and the weekday all come from the same shifted value.
 */
#include "democatalogue/BroadcastTime.h"

#include <array>
#include <cstdio>

namespace soramado::demo {

using namespace std::chrono;

namespace {

struct JstParts {
    year_month_day date;
    hh_mm_ss<seconds> time;
};

// The shifted value is split at its day boundary, so 16:00 UTC becomes 01:00 JST on the next
// calendar date.
JstParts jstParts(Seconds instant) {
    const auto local = instant + kJstOffset;
    const auto day = floor<days>(local);
    return {year_month_day{day}, hh_mm_ss<seconds>{local - day}};
}

}  // namespace

std::string isoJst(Seconds instant) {
    const auto [date, time] = jstParts(instant);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d+09:00", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

std::string japaneseDate(Seconds instant, const std::string& suffix) {
    static constexpr std::array<const char*, 7> kWeekdays{"日", "月", "火", "水", "木", "金", "土"};
    const auto [date, time] = jstParts(instant);
    const int hour = static_cast<int>(time.hours().count());
    // Japanese twelve-hour clock: noon is 午後0時, midnight 午前0時.
    const char* half = hour < 12 ? "午前" : "午後";
    char text[96];
    // c_encoding gives 0 for Sunday, the first entry of kWeekdays, and hour % 12 turns 21:00 into
    // 午後9:00.
    std::snprintf(text, sizeof text, "%d年%u月%u日(%s)%s%d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  kWeekdays[weekday{sys_days{date}}.c_encoding()], half, hour % 12,
                  static_cast<int>(time.minutes().count()));
    return text + suffix;
}

// Flooring in JST and shifting back gives the UTC instant of that JST midnight, which is 15:00 UTC
// on the previous UTC day.
Seconds jstMidnight(Seconds instant) { return floor<days>(instant + kJstOffset) - kJstOffset; }

int jstWeekday(Seconds instant) { return static_cast<int>(weekday{floor<days>(instant + kJstOffset)}.c_encoding()); }

}  // namespace soramado::demo
