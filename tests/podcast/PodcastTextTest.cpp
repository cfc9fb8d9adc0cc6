// The feeds' text from values: XML escaping, the addresses of files below the music folder,
// dates as RSS writes them, when an episode went out, and which series are followed.

#include "QtPrinters.h"
#include "podcast/FeedPlan.h"
#include "podcast/PodcastItem.h"
#include "podcast/UrlPath.h"
#include "podcast/XmlText.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include <optional>

namespace soramado::test {
namespace {

// Each character the writer cannot put into XML is expected to come out as these three bytes; the
// cases below join them by literal concatenation.
#define REPLACED "\xEF\xBF\xBD"

// One xmlText case holds the UTF-16 input and the exact bytes expected back; name only labels the
// case in gtest output.
struct XmlCase {
    const char* name;
    QString text;
    QByteArray xml;
};

// gtest calls this to print a parameter in failure messages, so a failing case shows its name
// rather than its raw bytes.
void PrintTo(const XmlCase& c, std::ostream* out) { *out << c.name; }

// Appends raw UTF-16 code units one by one, so NUL, unpaired surrogates and non-characters reach
// xmlText exactly as given.
QString chars(std::initializer_list<char16_t> units) {
    QString text;
    for (const char16_t unit : units) text += QChar(unit);
    return text;
}

class XmlTextTest : public ::testing::TestWithParam<XmlCase> {};

// The result is compared as bytes, so the encoding of the output is checked as well as its
// characters.
TEST_P(XmlTextTest, WritesWhatAnXmlParserReadsBack) { EXPECT_EQ(xmlText(GetParam().text), GetParam().xml); }

// Expected bytes: <, >, & and the double quote become entities (the > of ']]>' too), while
// apostrophe, tab and line feed stay. A carriage return becomes a character reference, since an
// XML parser would turn a raw one into a line feed. The sampled C0 controls, 0x7F to 0x9F, U+FFFE,
// U+FFFF and each unpaired or swapped surrogate are replaced one per code unit. 0xA0 and a proper
// surrogate pair are kept.
INSTANTIATE_TEST_SUITE_P(
    Texts, XmlTextTest,
    ::testing::Values(XmlCase{"Plain", QStringLiteral("Late Jazz Club"), "Late Jazz Club"},
                      XmlCase{"Japanese", QStringLiteral("朝の音楽"), "朝の音楽"},
                      XmlCase{"Markup", QStringLiteral("<a href=\"x\">&amp;</a>"),
                              "&lt;a href=&quot;x&quot;&gt;&amp;amp;&lt;/a&gt;"},
                      XmlCase{"CdataEnd", QStringLiteral("]]>"), "]]&gt;"},
                      XmlCase{"ApostropheStays", QStringLiteral("it's"), "it's"},
                      XmlCase{"TabAndLineFeedStay", QStringLiteral("a\tb\nc"), "a\tb\nc"},
                      XmlCase{"CarriageReturnSurvivesTheLineEndRule", QStringLiteral("a\rb"), "a&#13;b"},
                      XmlCase{"ForbiddenControls", chars({u'a', 0x0, 0x1, 0x8, 0xB, 0xC, 0x1B, 0x1F, u'b'}),
                              "a" REPLACED REPLACED REPLACED REPLACED REPLACED REPLACED REPLACED "b"},
                      XmlCase{"DiscouragedControls", chars({0x7F, 0x80, 0x85, 0x9F, 0xA0}),
                              REPLACED REPLACED REPLACED REPLACED "\xC2\xA0"},
                      XmlCase{"NonCharacters", chars({0xFFFE, 0xFFFF, 0xFFFD}), REPLACED REPLACED REPLACED},
                      XmlCase{"LoneSurrogates", chars({0xD800, u'x', 0xDC00, 0xDBFF}), REPLACED "x" REPLACED REPLACED},
                      XmlCase{"PairAboveTheBasicPlane", chars({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80"},
                      XmlCase{"SwappedPair", chars({0xDE00, 0xD83D}), REPLACED REPLACED}));

// One urlBelow case pairs a file path with the address expected for it, or with nullopt when the
// file must have no address.
struct UrlCase {
    const char* name;
    const char* file;
    std::optional<QString> url;
};

void PrintTo(const UrlCase& c, std::ostream* out) { *out << c.name; }

class UrlBelowTest : public ::testing::TestWithParam<UrlCase> {};

// Every case shares one base address, already ending in '/', and one music folder; only the file
// differs.
TEST_P(UrlBelowTest, EachSegmentIsEncodedAndNothingOutsideTheFolderHasAnAddress) {
    const std::optional<QString> url =
        urlBelow(QStringLiteral("https://nas.local/radio/"), QStringLiteral("/home/u/Music/soramado"),
                 QString::fromUtf8(GetParam().file));
    EXPECT_EQ(url, GetParam().url);
}

// Expected addresses: '/' separates segments, each reserved or unsafe byte (space, apostrophe and
// brackets included) is percent-encoded in uppercase hex, and UTF-8 names are encoded byte by
// byte. The path is cleaned before it is checked. No address is given to a path that leaves the
// folder, names a sibling sharing its prefix, is the folder itself or is relative.
INSTANTIATE_TEST_SUITE_P(
    Files, UrlBelowTest,
    ::testing::Values(
        UrlCase{"Plain", "/home/u/Music/soramado/Jazz/Night.m4a",
                QStringLiteral("https://nas.local/radio/Jazz/Night.m4a")},
        UrlCase{"UnreservedStay", "/home/u/Music/soramado/A-z_0.9~.m4a",
                QStringLiteral("https://nas.local/radio/A-z_0.9~.m4a")},
        UrlCase{"Japanese", "/home/u/Music/soramado/朝の音楽/第1回.m4a",
                QStringLiteral("https://nas.local/radio/%E6%9C%9D%E3%81%AE%E9%9F%B3%E6%A5%BD/%E7%AC%AC1%E5%9B%9E.m4a")},
        UrlCase{"Delimiters", "/home/u/Music/soramado/a?b#c%d&e+f;g=h@i:j,k'l!m$n(o)p*q [r].m4a",
                QStringLiteral("https://nas.local/radio/"
                               "a%3Fb%23c%25d%26e%2Bf%3Bg%3Dh%40i%3Aj%2Ck%27l%21m%24n%28o%29p%2Aq%20%5Br%5D.m4a")},
        UrlCase{"BackslashAndQuotes", "/home/u/Music/soramado/a\\b\"c<d>e|f`g^h{i}.m4a",
                QStringLiteral("https://nas.local/radio/a%5Cb%22c%3Cd%3Ee%7Cf%60g%5Eh%7Bi%7D.m4a")},
        UrlCase{"DotsInANameStay", "/home/u/Music/soramado/..a/b...m4a",
                QStringLiteral("https://nas.local/radio/..a/b...m4a")},
        UrlCase{"CleanedFirst", "/home/u/Music/soramado//Jazz/./x.m4a",
                QStringLiteral("https://nas.local/radio/Jazz/x.m4a")},
        UrlCase{"OutsideTheFolder", "/home/u/Music/other.m4a", std::nullopt},
        UrlCase{"OutByDotDot", "/home/u/Music/soramado/../../.ssh/id_rsa", std::nullopt},
        UrlCase{"ANeighbourWithTheSamePrefix", "/home/u/Music/soramado2/x.m4a", std::nullopt},
        UrlCase{"TheFolderItself", "/home/u/Music/soramado", std::nullopt},
        UrlCase{"Relative", "Music/soramado/x.m4a", std::nullopt}));

// All 256 byte values go in order; in the expected text only ASCII letters, digits and -._~ stay
// as they are, and every other byte becomes %XX in uppercase hex.
TEST(PercentEncodedTest, EveryByteButTheUnreservedOnes) {
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
    EXPECT_EQ(percentEncoded(all),
              QStringLiteral(
                  "%00%01%02%03%04%05%06%07%08%09%0A%0B%0C%0D%0E%0F%10%11%12%13%14%15%16%17%18%19%1A%1B%1C%1D%1E%1F"
                  "%20%21%22%23%24%25%26%27%28%29%2A%2B%2C-.%2F0123456789%3A%3B%3C%3D%3E%3F%40ABCDEFGHIJKLMNOPQRSTU"
                  "VWXYZ%5B%5C%5D%5E_%60abcdefghijklmnopqrstuvwxyz%7B%7C%7D~%7F%80%81%82%83%84%85%86%87%88%89%8A%8B"
                  "%8C%8D%8E%8F%90%91%92%93%94%95%96%97%98%99%9A%9B%9C%9D%9E%9F%A0%A1%A2%A3%A4%A5%A6%A7%A8%A9%AA%AB"
                  "%AC%AD%AE%AF%B0%B1%B2%B3%B4%B5%B6%B7%B8%B9%BA%BB%BC%BD%BE%BF%C0%C1%C2%C3%C4%C5%C6%C7%C8%C9%CA%CB"
                  "%CC%CD%CE%CF%D0%D1%D2%D3%D4%D5%D6%D7%D8%D9%DA%DB%DC%DD%DE%DF%E0%E1%E2%E3%E4%E5%E6%E7%E8%E9%EA%EB"
                  "%EC%ED%EE%EF%F0%F1%F2%F3%F4%F5%F6%F7%F8%F9%FA%FB%FC%FD%FE%FF"));
}

struct DateCase {
    const char* name;
    const char* time;
    const char* rfc822;
};

void PrintTo(const DateCase& c, std::ostream* out) { *out << c.name; }

class Rfc822Test : public ::testing::TestWithParam<DateCase> {};

// The offset is written as parsed, with no colon and no shift to UTC: -03:30 becomes -0330.
TEST_P(Rfc822Test, InTheTimesOwnOffset) {
    const QDateTime time = QDateTime::fromString(QString::fromLatin1(GetParam().time), Qt::ISODate);
    ASSERT_TRUE(time.isValid());
    EXPECT_EQ(rfc822Date(time), QString::fromLatin1(GetParam().rfc822));
}

INSTANTIATE_TEST_SUITE_P(
    Times, Rfc822Test,
    ::testing::Values(DateCase{"Japan", "2026-12-14T06:00:00+09:00", "Mon, 14 Dec 2026 06:00:00 +0900"},
                      DateCase{"Utc", "2026-03-01T00:00:05Z", "Sun, 01 Mar 2026 00:00:05 +0000"},
                      DateCase{"WestOfUtcWithMinutes", "2026-01-05T23:59:59-03:30", "Mon, 05 Jan 2026 23:59:59 -0330"},
                      DateCase{"LeapDay", "2028-02-29T12:00:00+05:45", "Tue, 29 Feb 2028 12:00:00 +0545"}));

// Builds an entry holding only an id, an air date and an optional recording time; every other
// field keeps its default.
EpisodeEntry entryWith(const char* id, const char* airDate, std::optional<QDateTime> recordedAt) {
    EpisodeEntry entry;
    entry.info.id = QString::fromUtf8(id);
    entry.info.airDate = QString::fromUtf8(airDate);
    entry.recordedAt = std::move(recordedAt);
    return entry;
}

TEST(PublishedAtTest, TheBroadcastsStartElseTheAirDayElseTheRecording) {
    const QDateTime recorded(QDate(2026, 12, 15), QTime(3, 57, 28), QTimeZone::utc());
    struct Case {
        EpisodeEntry entry;
        const char* rfc822;  // nullptr: none
    };
    // The cases run in this order. A radio id whose start carries an offset gives that start
    // unchanged. An id with no broadcast time but an ISO air date gives midnight UTC of that day.
    // A start without an offset is skipped, and the non-ISO air-day text is not used either, so
    // the recording time wins. With none of the three there is no date.
    const Case cases[] = {
        {entryWith("[radio]vod;朝;r1;2026-12-14T06:00:00+09:00_2026-12-14T06:50:00+09:00", "12月14日(月)放送",
                   recorded),
         "Mon, 14 Dec 2026 06:00:00 +0900"},
        // Found on disk: the date tag is the air day.
        {entryWith("https://example.jp/stream.m3u8", "2026-12-01", recorded), "Tue, 01 Dec 2026 00:00:00 +0000"},
        // A start without an offset would be read in whatever time zone writes the feed.
        {entryWith("[radio]vod;朝;r1;2026-12-14T06:00:00_2026-12-14T06:50:00", "12月14日(月)放送", recorded),
         "Tue, 15 Dec 2026 03:57:28 +0000"},
        {entryWith("https://example.jp/stream.m3u8", "", std::nullopt), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.info.id.toStdString());
        const std::optional<QDateTime> published = publishedAt(c.entry);
        ASSERT_EQ(published.has_value(), c.rfc822 != nullptr);
        if (published) {
            EXPECT_EQ(rfc822Date(*published), QString::fromLatin1(c.rfc822));
        }
    }
}

// Keywords act as regular expressions matched case-sensitively anywhere in the title unless
// anchored; the unparseable '(' keeps no other keyword from matching.
TEST(FollowedSeriesTest, AsWatchMatchesTitlesAndAKeywordThatCannotBeUsedFollowsNothing) {
    const auto followed =
        followedSeries({QStringLiteral("ジャズ|Jazz"), QStringLiteral("("), QStringLiteral("^英会話$")});
    EXPECT_TRUE(followed(QStringLiteral("ジャズ・トゥナイト")));
    EXPECT_TRUE(followed(QStringLiteral("Late Jazz Club")));
    EXPECT_TRUE(followed(QStringLiteral("英会話")));
    EXPECT_FALSE(followed(QStringLiteral("ラジオ英会話")));
    EXPECT_FALSE(followed(QStringLiteral("late jazz")));
    EXPECT_FALSE(followed(QString()));
    EXPECT_FALSE(followedSeries({})(QStringLiteral("Late Jazz Club")));
    // Matching that runs away on a title ending in a bracket is stopped, and follows nothing.
    EXPECT_FALSE(
        followedSeries({QStringLiteral("(\\w+\\s?)+$")})(QStringLiteral("Radio aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa)")));
}

// Slashes and leading dots become underscores while inner dots stay. An empty title becomes '_',
// and a long title is cut to 79 characters before '.xml'.
TEST(SeriesFeedNameTest, MadeSafeAsARecordingsNameIs) {
    EXPECT_EQ(seriesFeedName(QStringLiteral("ジャズ・トゥナイト")), QStringLiteral("series/ジャズ・トゥナイト.xml"));
    EXPECT_EQ(seriesFeedName(QStringLiteral("../../etc/passwd")), QStringLiteral("series/___.._etc_passwd.xml"));
    EXPECT_EQ(seriesFeedName(QStringLiteral("..")), QStringLiteral("series/__.xml"));
    EXPECT_EQ(seriesFeedName(QString()), QStringLiteral("series/_.xml"));
    // Room is left for the temporary name a replacement is written under: ".<name>.XXXXXX".
    const QString longest = seriesFeedName(QString(300, QChar(u'朝')));
    EXPECT_EQ(longest, QStringLiteral("series/") + QString(79, QChar(u'朝')) + QStringLiteral(".xml"));
}

}  // namespace
}  // namespace soramado::test
