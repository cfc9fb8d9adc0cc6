/*
 * Builds the JSON feeds the benchmarks parse: a new-arrivals feed of corner objects and a series
 * feed of episode objects. Each object is formatted with snprintf into a stack buffer and appended
 * to one string, with a comma before every object but the first.
 */
#include "SyntheticFeeds.h"

#include <array>
#include <cstdio>

namespace soramado::bench {

namespace {

const std::array<const char*, 8> kWords = {"らじる", "ニュース", "音楽", "クラシック",
                                           "朗読",   "ドラマ",   "歴史", "サイエンス"};

// Joins 週末, a word that cycles with i, then either kMatchingWord or a word that cycles with i / 8,
// then the number; matchEvery must be nonzero. With matchEvery 50, i = 0 gives 週末らじる英会話アワー 第0回,
// and 20,000 corners hold 400 matches (0, 50, …, 19,950).
std::string cornerTitle(int i, int matchEvery) {
    std::string title = "週末";
    title += kWords[std::size_t(i) % kWords.size()];
    title += (i % matchEvery == 0) ? kMatchingWord : kWords[std::size_t(i / 8) % kWords.size()];
    title += "アワー 第" + std::to_string(i) + "回";
    return title;
}

}  // namespace

std::string newArrivalsFeed(int corners, int matchEvery) {
    std::string feed = R"({"corners":[)";
    char buffer[512];
    for (int i = 0; i < corners; ++i) {
        std::snprintf(buffer, sizeof buffer,
                      R"(%s{"id":%d,"title":"%s","radio_broadcast":"R1,FM","corner_name":"第%d部",)"
                      R"("thumbnail_url":"/img/%06d.jpg","onair_date":"12月%d日",)"
                      R"("series_site_id":"S%06dXZ","corner_site_id":"%02d"})",
                      i ? "," : "", i, cornerTitle(i, matchEvery).c_str(), i % 9 + 1, i, i % 28 + 1, i, i % 100);
        feed += buffer;
    }
    feed += R"(],"total":)" + std::to_string(corners) + "}";
    return feed;
}

std::string seriesFeed(int episodes) {
    std::string feed = R"({"id":1,"title":"週末英会話アワー","episodes":[)";
    char buffer[768];
    for (int i = 0; i < episodes; ++i) {
        // The day runs from 1 to 28 and is shared by the air date, the closing date and the
        // contents id, so episodes 28 apart repeat it; their ids stay distinct through i.
        const int day = i % 28 + 1;
        std::snprintf(
            buffer, sizeof buffer,
            R"(%s{"id":%d,"program_title":"週末英会話アワー 第%d回","onair_date":"12月%d日(月)午前6:00放送",)"
            R"("closed_at":"2027年1月%d日(月)午前6:15配信終了","stream_url":"https://vod.example/hls/%06d/index.m3u8",)"
            R"("aa_contents_id":"[ra]episode:0;2026-12-%02dT06:00:00+09:00_2026-12-%02dT06:15:00+09:00"})",
            i ? "," : "", i, i, day, day, i, day, day);
        feed += buffer;
    }
    feed += "]}";
    return feed;
}

}  // namespace soramado::bench
