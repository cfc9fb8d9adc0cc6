/*
 * Writes an RSS 2.0 feed as UTF-8 bytes by appending fixed markup and escaped values in a fixed
 * order. podcastFeedXml writes the channel and calls appendItem for each item. Both use element
 * for each text child.
 */
#include "podcast/PodcastFeed.h"

#include "podcast/XmlText.h"

namespace soramado {

namespace {

// Every text value goes through xmlText, and the attribute values at the call sites are escaped by
// the same function.
void element(QByteArray& out, const char* indent, const char* name, const QString& text) {
    out += indent;
    out += '<';
    out += name;
    out += '>';
    out += xmlText(text);
    out += "</";
    out += name;
    out += ">\n";
}

void appendItem(QByteArray& out, const PodcastItem& item) {
    constexpr const char* kIndent = "      ";
    out += "    <item>\n";
    element(out, kIndent, "title", item.title);
    element(out, kIndent, "itunes:author", item.series);
    out += kIndent;
    out += "<guid isPermaLink=\"false\">" + xmlText(item.guid) + "</guid>\n";
    // pubDate and itunes:duration are left out when unknown rather than written empty.
    if (item.published) element(out, kIndent, "pubDate", rfc822Date(*item.published));
    out += kIndent;
    // length is the recording's byte count, and the MIME type is audio/mp4 for every item.
    out += "<enclosure url=\"" + xmlText(item.url) + "\" length=\"" + QByteArray::number(item.bytes) +
           "\" type=\"audio/mp4\"/>\n";
    if (item.seconds) element(out, kIndent, "itunes:duration", QString::number(*item.seconds));
    out += "    </item>\n";
}

}  // namespace

QByteArray podcastFeedXml(const PodcastChannel& channel, const std::vector<PodcastItem>& items) {
    constexpr const char* kIndent = "    ";
    QByteArray out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<rss version=\"2.0\" xmlns:atom=\"http://www.w3.org/2005/Atom\" "
        "xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\">\n"
        "  <channel>\n";
    element(out, kIndent, "title", channel.title);
    element(out, kIndent, "link", channel.link);
    element(out, kIndent, "description", channel.description);
    out += kIndent;
    out += "<atom:link href=\"" + xmlText(channel.selfUrl) + "\" rel=\"self\" type=\"application/rss+xml\"/>\n";
    element(out, kIndent, "generator", QStringLiteral("soramado"));
    out += "    <image>\n";
    element(out, "      ", "url", channel.imageUrl);
    element(out, "      ", "title", channel.title);
    element(out, "      ", "link", channel.link);
    out += "    </image>\n";
    out += kIndent;
    out += "<itunes:image href=\"" + xmlText(channel.imageUrl) + "\"/>\n";
    element(out, kIndent, "itunes:author", channel.author);
    // itunes:explicit is the constant "false" for every feed.
    element(out, kIndent, "itunes:explicit", QStringLiteral("false"));
    for (const PodcastItem& item : items) appendItem(out, item);
    out += "  </channel>\n</rss>\n";
    return out;
}

}  // namespace soramado
