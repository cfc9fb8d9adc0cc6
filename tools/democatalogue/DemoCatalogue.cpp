/*
 * Builds the demo catalogue from the fixed series seeds and clips at a given instant, and renders
 * the two feeds from it. The constructor gives each seed an id, a site id, and episodes whose
 * start times are the most recent fully ended slots of its schedule. It then orders the series by
 * their latest episode. newArrivalsJson and seriesJson only read that list, so one object answers
 * every request with the same dates.
 */
#include "democatalogue/DemoCatalogue.h"

#include "democatalogue/DemoClips.h"
#include "democatalogue/JsonWriter.h"
#include "democatalogue/SeriesSeed.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace soramado::demo {

using namespace std::chrono;

namespace {

// A stable ten-character site id, in the manner of the broadcaster's.
std::string siteIdFor(std::size_t index) {
    static constexpr char kAlphabet[] = "0123456789ABCDEFGHJKLMNPQRSTUVWXYZ";
    std::uint64_t state = 0x9E3779B97F4A7C15ULL * (index + 1);
    std::string id;
    for (int i = 0; i < 10; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        id += kAlphabet[(state >> 33) % (sizeof kAlphabet - 1)];
    }
    return id;
}

bool airsOn(const SeriesSeed& seed, int weekday) {
    switch (seed.cadence) {
    case Cadence::Daily: return true;
    // Weekdays use 0 for Sunday, so Weekdays covers Monday (1) to Friday (5), and Weekly compares
    // with seed.weekday on the same scale.
    case Cadence::Weekdays: return weekday >= 1 && weekday <= 5;
    case Cadence::Weekly: return weekday == seed.weekday;
    }
    return false;
}

// The seed's latest broadcasts that have ended by `now`, newest first.
std::vector<Seconds> recentStarts(const SeriesSeed& seed, Seconds now, int count, int seconds) {
    std::vector<Seconds> starts;
    Seconds day = jstMidnight(now);
    // A weekly slot recurs within 7 days, so 7 days per wanted episode bound the walk.
    for (int step = 0; step < 7 * (count + 1) && static_cast<int>(starts.size()) < count; ++step) {
        const Seconds start = day + hours{seed.hour} + minutes{seed.minute};
        if (airsOn(seed, jstWeekday(day)) && start + std::chrono::seconds{seconds} <= now) starts.push_back(start);
        day -= days{1};
    }
    return starts;
}

std::string programTitle(const SeriesSeed& seed, std::size_t seriesIndex, std::size_t episodeNumber) {
    const auto& pool = seed.english ? englishSubtitles() : japaneseSubtitles();
    // The index mixes series and episode number so neighbouring entries differ; series 2, episode
    // 31 takes entry (10 + 93) % pool.size().
    const char* subtitle = pool[(seriesIndex * 5 + episodeNumber * 3) % pool.size()];
    if (seed.english) return std::string(seed.title) + " #" + std::to_string(episodeNumber) + ": " + subtitle;
    return std::string(seed.title) + " 第" + std::to_string(episodeNumber) + "回" + subtitle;
}

}  // namespace

DemoCatalogue::DemoCatalogue(Seconds now, std::string streamBaseUrl) : streamBaseUrl_(std::move(streamBaseUrl)) {
    const auto& seeds = seriesSeeds();
    const auto& clips = demoClips();
    std::string siteId;
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        const SeriesSeed& seed = seeds[i];
        DemoSeries series;
        series.id = 1000 + static_cast<long long>(i);
        series.title = seed.title;
        series.broadcast = seed.broadcast;
        series.cornerName = seed.cornerName;
        series.description = seed.description;
        // With sameSiteAsPrevious, the last newly made site id is reused with corner site id "02".
        // A seed with no earlier id always gets its own id and "01".
        const bool sharesSite = seed.sameSiteAsPrevious && !siteId.empty();
        series.cornerSiteId = sharesSite ? "02" : "01";
        if (!sharesSite) siteId = siteIdFor(i);
        series.siteId = siteId;

        // Every episode of a series keeps one clip, so its start times line up with one length.
        const auto& clip = clips[i % clips.size()];
        const auto starts = recentStarts(seed, now, seed.episodes, clip.seconds);
        // Episode numbers count up to the newest, as a running series' would.
        const std::size_t newest = 10 + (i * 7) % 40;
        for (std::size_t k = 0; k < starts.size(); ++k) {
            series.episodes.push_back({programTitle(seed, i, newest - k), starts[k], clip.seconds, clip.name});
        }
        series_.push_back(std::move(series));
    }
    // Series with episodes come first, ordered by latest episode with the newest first. Series
    // without episodes go last, and stable_sort keeps seed order among ties.
    std::stable_sort(series_.begin(), series_.end(), [](const DemoSeries& a, const DemoSeries& b) {
        return !a.episodes.empty() && (b.episodes.empty() || a.episodes.front().start > b.episodes.front().start);
    });
}

// The end time is start plus the clip length, the same span recentStarts requires to have ended.
// The broadcast name is lowercased byte by byte.
std::string DemoCatalogue::aaContentsId(const DemoSeries& series, const DemoEpisode& episode) {
    std::string broadcast = series.broadcast;
    std::transform(broadcast.begin(), broadcast.end(), broadcast.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return "[radio]vod;" + series.title + ";" + broadcast + ";" + isoJst(episode.start) + "_" +
           isoJst(episode.start + seconds{episode.seconds});
}

std::string DemoCatalogue::streamUrl(const DemoEpisode& episode) const {
    return streamBaseUrl_ + "/" + episode.clip + "/index.m3u8";
}

std::string DemoCatalogue::newArrivalsJson() const {
    JsonWriter json;
    json.beginObject().key("corners").beginArray();
    for (const DemoSeries& series : series_) {
        // A series with no ended episode is left out of the list.
        if (series.episodes.empty()) continue;
        const DemoEpisode& latest = series.episodes.front();
        // The search reads these by position: 2 = title, 7 = site id, 8 = corner site id.
        json.beginObject()
            .member("id", series.id)
            .member("title", series.title)
            .member("radio_broadcast", series.broadcast)
            .member("corner_name", series.cornerName)
            .member("onair_date", japaneseDate(latest.start, "放送"))
            .member("started_at", isoJst(latest.start))
            .member("series_site_id", series.siteId)
            .member("corner_site_id", series.cornerSiteId)
            .endObject();
    }
    json.endArray().endObject();
    return json.text();
}

std::optional<std::string> DemoCatalogue::seriesJson(std::string_view siteId, std::string_view cornerSiteId) const {
    const auto found = std::find_if(series_.begin(), series_.end(), [&](const DemoSeries& s) {
        return s.siteId == siteId && s.cornerSiteId == cornerSiteId;
    });
    if (found == series_.end()) return std::nullopt;
    const DemoSeries& series = *found;

    JsonWriter json;
    json.beginObject()
        .member("id", series.id)
        .member("title", series.title)
        .member("radio_broadcast", series.broadcast)
        .member("corner_name", series.cornerName)
        .member("series_description", series.description)
        .member("series_site_id", series.siteId)
        .member("corner_site_id", series.cornerSiteId)
        .key("episodes")
        .beginArray();
    // Episode ids are the series id times 100 plus the position from newest, so series 1003 gives
    // 100300, 100301, and so on. closed_at is seven days after each broadcast.
    long long episodeId = series.id * 100;
    for (const DemoEpisode& episode : series.episodes) {
        json.beginObject()
            .member("id", episodeId++)
            .member("program_title", episode.programTitle)
            .member("onair_date", japaneseDate(episode.start, "放送"))
            .member("closed_at", japaneseDate(episode.start + days{7}, "配信終了"))
            .member("stream_url", streamUrl(episode))
            .member("aa_contents_id", aaContentsId(series, episode))
            .endObject();
    }
    json.endArray().endObject();
    return json.text();
}

}  // namespace soramado::demo
