#pragma once

#include "democatalogue/BroadcastTime.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace soramado::demo {

struct DemoEpisode {
    std::string programTitle;
    Seconds start;
    int seconds;
    std::string clip;
};

struct DemoSeries {
    long long id;
    std::string title;
    std::string broadcast;
    std::string cornerName;
    std::string description;
    std::string siteId;
    std::string cornerSiteId;
    std::vector<DemoEpisode> episodes;  // newest first
};

// The made-up catalogue as it stands at `now`: every series with the episodes aired most
// recently before it, and the two feeds the app reads, as JSON text.
class DemoCatalogue {
public:
    DemoCatalogue(Seconds now, std::string streamBaseUrl);

    const std::vector<DemoSeries>& series() const noexcept { return series_; }
    // {"corners":[...]}, newest first; each corner's members in the order the search reads.
    std::string newArrivalsJson() const;
    // The series feed, or nullopt when no series has these ids.
    std::optional<std::string> seriesJson(std::string_view siteId, std::string_view cornerSiteId) const;
    // "[radio]vod;TITLE;BROADCAST;START_END", the times in ISO 8601 with the JST offset.
    static std::string aaContentsId(const DemoSeries& series, const DemoEpisode& episode);
    std::string streamUrl(const DemoEpisode& episode) const;

private:
    std::string streamBaseUrl_;
    std::vector<DemoSeries> series_;
};

}  // namespace soramado::demo
