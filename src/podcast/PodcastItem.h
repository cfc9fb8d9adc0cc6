#pragma once

#include "library/EpisodeEntry.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace soramado {

// Where the feeds are served from: the music folder, and the address a web server gives it.
struct FeedPlace {
    QString baseUrl;      // ends in "/" (feed-base-url)
    QString musicFolder;  // absolute
};

// One recording as an item of a podcast feed.
struct PodcastItem {
    QString guid;  // the episode id: the same in every run, so an app never shows an episode twice
    QString title;
    QString series;
    QString url;  // of the recording
    qint64 bytes = 0;
    std::optional<qint64> seconds;       // measured, rounded
    std::optional<QDateTime> published;  // in its own offset
};

// The item of a recorded entry whose file lies below the music folder; nothing for any other.
// Whether the file is still there is the caller's to check.
std::optional<PodcastItem> podcastItem(const EpisodeEntry& entry, const FeedPlace& place);

// When the episode went out: the broadcast's start that its id holds, in the broadcaster's
// offset; else its air day (a file's date tag, YYYY-MM-DD) at 00:00 UTC; else when it was
// recorded. Nothing when none is known.
std::optional<QDateTime> publishedAt(const EpisodeEntry& entry);

// Newest first; items without a time last; the same time ordered by guid, so that the order
// never changes from one run to the next.
void sortNewestFirst(std::vector<PodcastItem>& items);

// RFC 822's date-time as RSS uses it, in the time's own offset: "Mon, 14 Dec 2026 06:00:00 +0900".
QString rfc822Date(const QDateTime& time);

}  // namespace soramado
