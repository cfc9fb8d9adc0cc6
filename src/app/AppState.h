#pragma once

#include "common/FeedText.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace soramado {

class VlcPlayer;

// The program's process-wide values. Everything here is touched on the UI thread only; a
// recording worker gets copies of what it needs when it starts.
struct AppState {
    AppState();
    ~AppState();
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    // The new-arrivals feed, fetched by the first search that succeeds and kept for the run.
    FeedText CornersText;
    bool CornersLoaded = false;

    // Ids of the series on line k of the series list, at index k. They grow with the list.
    std::vector<QString> SiteIds;
    std::vector<QString> CornerSiteIds;

    // UTF-8: the locale's 8-bit encoding on a normal system.
    std::string SeriesUrl;

    FeedText EpisodesText;
    // Per episode line, at the line's index.
    std::vector<QString> EpisodeUrls;
    std::vector<QString> EpisodeTitles;
    std::vector<std::optional<std::int32_t>> EpisodeDurations;
    // The last duration a listing worked out; what the remaining-seconds label showed after it.
    std::int32_t DurationSeconds = 0;

    QString CurrentUrl;
    QString CurrentTitle;
    std::unique_ptr<VlcPlayer> CurrentPlayer;

    QString FfmpegPath = QStringLiteral("/usr/bin/ffmpeg");
    QString FfplayPath = QStringLiteral("/usr/bin/ffplay");
    QStringList FfplayArgs{QStringLiteral("-loglevel"), QStringLiteral("quiet")};
    QStringList RecordArgs;
    bool FfmpegMissing = true;
};

}  // namespace soramado
