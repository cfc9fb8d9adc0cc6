/*
 * Turns the library's entries into FeedFile values: one all.xml feed and one feed per followed
 * series, each rendered to RSS bytes by podcastFeedXml. planFeeds groups entries by the file name
 * that seriesFeedName derives. feedFile then sorts the items and fills in the addresses that
 * depend on where the feeds are served, which feedFileUrl builds from the same names
 * writeFeedFolder writes.
 */
#include "podcast/FeedPlan.h"

#include "catalogue/KeywordMatcher.h"
#include "playback/RecordingFileName.h"
#include "podcast/PodcastFeed.h"
#include "podcast/UrlPath.h"

#include <QFile>

#include <map>
#include <memory>

namespace soramado {

namespace {

// replaceFile writes ".<name>.XXXXXX" beside the feed: 8 bytes more than the name.
constexpr int kLongestSeriesBytes = kMaxFileNameBytes - 16;

struct SeriesFeed {
    QString title;
    std::vector<PodcastItem> items;
};

FeedFile feedFile(const FeedPlace& place, const QString& name, const PodcastChannel& base,
                  std::vector<PodcastItem> items) {
    // The channel is copied so each feed gets its own link and self address, while every feed
    // points at the one shared cover.
    PodcastChannel channel = base;
    channel.link = place.baseUrl;
    channel.selfUrl = feedFileUrl(place, name);
    channel.imageUrl = feedFileUrl(place, QLatin1String(kCoverImage));
    sortNewestFirst(items);
    // episodes counts the items left after filtering, so a followed series with nothing recorded
    // reports 0.
    return {name, channel.title, static_cast<int>(items.size()), podcastFeedXml(channel, items)};
}

}  // namespace

QString feedFileUrl(const FeedPlace& place, const QString& name) {
    // Each segment is percent-encoded from its file-system bytes via QFile::encodeName, so the URL
    // names the bytes on disk. "series/朝.xml" becomes baseUrl, ".podcast", "series" and the
    // encoded file name joined by slashes.
    QString url = place.baseUrl + percentEncoded(kFeedFolderName);
    for (const QString& segment : name.split(u'/')) url += u'/' + percentEncoded(QFile::encodeName(segment));
    return url;
}

QString seriesFeedName(const QString& seriesTitle) {
    return QLatin1String(kSeriesFeedFolder) + u'/' +
           safeFileName(cutToEncodedBytes(seriesTitle, kLongestSeriesBytes), QStringLiteral(".xml"));
}

std::function<bool(const QString&)> followedSeries(const QStringList& keywords) {
    // The matchers sit behind a shared_ptr because std::function needs a copyable callable and a
    // vector of unique_ptr cannot be copied; every copy of the returned function shares them.
    auto matchers = std::make_shared<std::vector<std::unique_ptr<KeywordMatcher>>>();
    for (const QString& keyword : keywords) matchers->push_back(std::make_unique<KeywordMatcher>(keyword));
    return [matchers](const QString& title) {
        // An empty title is never followed, even by a keyword that would match anything.
        if (title.isEmpty()) return false;
        const std::u16string_view text(reinterpret_cast<const char16_t*>(title.utf16()),
                                       static_cast<std::size_t>(title.size()));
        for (const auto& matcher : *matchers) {
            try {
                if (matcher->matches(text)) return true;
            } catch (const AppError&) {
                // watch names a keyword that does not compile; here it only follows nothing.
            }
        }
        return false;
    };
}

std::vector<FeedFile> planFeeds(const std::vector<EpisodeEntry>& entries, const FeedPlace& place,
                                const std::function<bool(const QString&)>& isFollowed,
                                const std::function<bool(const EpisodeEntry&)>& complete) {
    std::vector<PodcastItem> all;
    // By feed name: titles that come out as one file name share their feed, as their
    // recordings share a folder.
    std::map<QString, SeriesFeed> series;
    for (const EpisodeEntry& entry : entries) {
        const QString& title = entry.info.seriesTitle;
        const bool followed = isFollowed(title);
        // The series feed is created before the item checks, so a followed series without a
        // complete recording still gets a feed with no items. The first title seen for a name
        // becomes the feed's title.
        SeriesFeed* feed = followed ? &series[seriesFeedName(title)] : nullptr;
        if (feed != nullptr && feed->title.isEmpty()) feed->title = title;
        std::optional<PodcastItem> item = podcastItem(entry, place);
        // Entries without an item, or not complete on disk, are dropped from both the series feed
        // and all.xml.
        if (!item || !complete(entry)) continue;
        if (feed != nullptr) feed->items.push_back(*item);
        all.push_back(std::move(*item));
    }
    std::vector<FeedFile> files;
    // all.xml always comes first; the series feeds follow in name order, as std::map keeps them.
    files.push_back(feedFile(place, QLatin1String(kAllRecordingsFeed),
                             {QStringLiteral("soramado: all recordings"),
                              QStringLiteral("soramado"),
                              QStringLiteral("Every recording soramado kept."),
                              {},
                              {},
                              {}},
                             std::move(all)));
    for (auto& [name, feed] : series) {
        files.push_back(feedFile(
            place, name,
            {feed.title, feed.title, QStringLiteral("%1: the episodes soramado recorded.").arg(feed.title), {}, {}, {}},
            std::move(feed.items)));
    }
    return files;
}

}  // namespace soramado
