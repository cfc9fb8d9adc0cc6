#pragma once

#include "library/EpisodeEntry.h"
#include "podcast/PodcastItem.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace soramado {

// The folder of the music folder that holds the feeds and their cover. A hidden name: no series
// folder can have it (a series' folder name never starts with a dot), so no recording ever
// lands among the feeds, and music players pass it over.
inline constexpr char kFeedFolderName[] = ".podcast";
// The feed of every recording, the cover, and the folder of the series' feeds, in the feed folder.
inline constexpr char kAllRecordingsFeed[] = "all.xml";
inline constexpr char kCoverImage[] = "cover.png";
inline constexpr char kSeriesFeedFolder[] = "series";

// One file of the feed folder as soramado means it to be.
struct FeedFile {
    QString name;  // below the feed folder: "all.xml", "series/<series>.xml", "cover.png"
    QString title;
    int episodes = 0;
    QByteArray bytes;
};

// The address of a file of the feed folder ("series/朝.xml"), each segment percent-encoded.
QString feedFileUrl(const FeedPlace& place, const QString& name);

// "series/<series>.xml": the series' title made safe as a file name by the recordings' own rules
// (so never "..", never a "/", never hidden), short enough for a temporary name beside it.
QString seriesFeedName(const QString& seriesTitle);

// True for the series titles that any of `keywords` matches, as watch matches them; a keyword
// that does not compile, or whose matching runs away, matches nothing here.
std::function<bool(const QString&)> followedSeries(const QStringList& keywords);

// The feeds of the recordings in `entries` that `complete` finds on disk as recorded: one of
// every recording, then one per followed series (among the series the library knows), the
// series' own recordings in it, each newest first. A followed series without a recording yet
// has a feed without items, so that an app can subscribe before the first one.
std::vector<FeedFile> planFeeds(const std::vector<EpisodeEntry>& entries, const FeedPlace& place,
                                const std::function<bool(const QString&)>& isFollowed,
                                const std::function<bool(const EpisodeEntry&)>& complete);

}  // namespace soramado
