#pragma once

#include "podcast/PodcastItem.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace soramado {

// What a feed says of itself.
struct PodcastChannel {
    QString title;
    QString author;
    QString description;
    QString link;      // the music folder's address
    QString selfUrl;   // the feed's own address (atom:link rel="self")
    QString imageUrl;  // the cover
};

// The RSS 2.0 feed, with the itunes: and atom: extensions podcast apps read, as UTF-8 XML.
// The items come in the order given, each written from its own values alone, and nothing in
// the feed depends on when it was written: a feed written again from the same recordings is the
// same bytes, and an item that did not change keeps its bytes, so apps download nothing again.
QByteArray podcastFeedXml(const PodcastChannel& channel, const std::vector<PodcastItem>& items);

}  // namespace soramado
