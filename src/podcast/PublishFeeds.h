#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace soramado {

class Library;

// What the feeds are made from, as the settings give it.
struct PodcastSource {
    QString baseUrl;            // feed-base-url; empty: no feed is written
    QString musicFolder;        // what the web server serves at baseUrl
    QString subscriptionsPath;  // the followed keywords: a series they match has a feed of its own
};

struct PublishedFeed {
    QString url;
    QString title;
    int episodes = 0;
};

struct PublishReport {
    std::vector<PublishedFeed> feeds;  // the feed of every recording first, then the series' by name
    QStringList removed;               // addresses of feeds soramado wrote that are no longer followed
    QStringList problems;              // one line each: a file not written or removed, a file left alone
};

// Writes the podcast feeds into <music folder>/.podcast: all.xml for every complete recording on
// disk (recorded, its file below the music folder and of the size recorded), series/<series>.xml
// for each followed series, cover.png unless one of the user's own is there (writeFeedFolder).
// A series no longer followed loses its feed; its recordings stay in all.xml.
// Throws AppError when the library or the subscriptions cannot be read, or the feed folder
// cannot be used.
PublishReport publishFeeds(Library& library, const PodcastSource& source);

// The feeds brought up to date after a run that may have changed the library, when
// feed-base-url is set (nothing otherwise). What goes wrong is handed to `report` a line at a
// time and never ends the run: the recordings are what the run was for.
void publishFeedsAfterRun(Library& library, const PodcastSource& source,
                          const std::function<void(const QString&)>& report);

}  // namespace soramado
