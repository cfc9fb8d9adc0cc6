#pragma once

#include <vector>

namespace soramado::demo {

enum class Cadence { Weekly, Weekdays, Daily };

// The fixed part of one made-up programme series; dates are worked out at start-up.
struct SeriesSeed {
    const char* title;
    const char* broadcast;   // "R1", "R2" or "FM"
    const char* cornerName;  // empty for a series without corners
    const char* description;
    Cadence cadence;
    int weekday;  // 0 = Sunday .. 6 = Saturday, for Weekly
    int hour;     // start in Japan, 24-hour clock
    int minute;
    int episodes;
    bool english;             // episode subtitles in English
    bool sameSiteAsPrevious;  // another corner of the previous series' programme
};

const std::vector<SeriesSeed>& seriesSeeds();
const std::vector<const char*>& japaneseSubtitles();
const std::vector<const char*>& englishSubtitles();

}  // namespace soramado::demo
