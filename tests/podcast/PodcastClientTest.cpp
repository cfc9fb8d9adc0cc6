// The feeds as podcast apps read them: gPodder's parser and feedparser read every feed written
// for recordings made by real ffmpeg, and a real static web server serves the music folder at
// the addresses the feeds give.

#include "PodcastScene.h"
#include "QtPrinters.h"
#include "StaticServer.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

namespace soramado::test {
namespace {

// U+FFFD, in the place of a control character no feed may carry.
#define REPLACED "\xEF\xBF\xBD"

// Titles with what a feed must carry: Japanese text, spaces, # % ? & < > "]]>", control
// characters. The air days are the broadcasts' own, 21:00 and 06:00 in Japan.
const Recording kJazz1{"[radio]vod;jazz;r1;2026-12-10T21:00:00+09:00_2026-12-10T21:50:00+09:00",
                       "ジャズ・トゥナイト",
                       "第1回 <Bill & Jim> ]]>",
                       "2026-12-10",
                       440,
                       1.0};
// Its length of 1.4 seconds comes back as 1 in kJazz2Item. The title holds "#", "%", double quotes
// and "?", all of which the file name and the address must escape.
const Recording kJazz2{"[radio]vod;jazz;r1;2026-12-11T21:00:00+09:00_2026-12-11T21:50:00+09:00",
                       "ジャズ・トゥナイト",
                       "Night #2: 100% \"live\"?",
                       "2026-12-11",
                       550,
                       1.4};
// The bytes 0x01, 0x1b and 0x7f come back as U+FFFD in the feed title and as "_" in the file name,
// as kQa5Item spells out.
const Recording kQa5{"[radio]vod;qa;r2;2026-12-12T06:00:00+09:00_2026-12-12T06:15:00+09:00",
                     "Q&A <Radio>",
                     "Q&A #5 \x01\x1b[31mred\x7f 会話",
                     "2026-12-12",
                     660,
                     0.6};
// No followed keyword matches this series, so its recording appears only in the all-recordings
// feed. Its tab survives in the title but becomes "_" in the file name.
const Recording kEnglish{"[radio]vod;eng;r2;2026-12-13T06:00:00+09:00_2026-12-13T06:15:00+09:00",
                         "English ]]> Hour",
                         "Tab\there & a % sign",
                         "2026-12-13",
                         770,
                         1.0};
// Kept under a name of its own, with a "?" no recording's name holds.
const Recording kQa6{"[radio]vod;qa;r2;2026-12-09T06:00:00+09:00_2026-12-09T06:15:00+09:00",
                     "Q&A <Radio>",
                     "what?",
                     "2026-12-09",
                     880,
                     1.0};
// In no feed: removed, cut short after it was kept, failed, kept outside the music folder.
const Recording kGone{"[radio]vod;jazz;r1;2026-12-14T21:00:00+09:00_2026-12-14T21:50:00+09:00",
                      "ジャズ・トゥナイト",
                      "gone",
                      "2026-12-14",
                      990,
                      1.0};
// recordAll shortens this file by 100 bytes after it is recorded, so its size no longer matches
// the size markRecorded stored.
const Recording kCut{"[radio]vod;jazz;r1;2026-12-08T21:00:00+09:00_2026-12-08T21:50:00+09:00",
                     "ジャズ・トゥナイト",
                     "cut",
                     "2026-12-08",
                     1100,
                     1.0};
// Only ever passed to PodcastScene::fail, so the library knows it as failed and it has no file.
const Recording kFailed{"[radio]vod;jazz;r1;2026-12-07T21:00:00+09:00_2026-12-07T21:50:00+09:00",
                        "ジャズ・トゥナイト",
                        "failed",
                        "2026-12-07",
                        1200,
                        1.0};
// Its given path goes through "..", so the file lands beside the music folder rather than inside
// it.
const Recording kElsewhere{"[radio]vod;qa;r2;2026-12-06T06:00:00+09:00_2026-12-06T06:15:00+09:00",
                           "Q&A <Radio>",
                           "elsewhere",
                           "2026-12-06",
                           1300,
                           1.0};

// Each of these feed paths sits below the base address and is the URL-encoded name of the file
// under feedDir() that the tests read. For example, "Q&A _Radio_.xml" becomes
// "Q%26A%20_Radio_.xml".
const QString kJazzFeed = QStringLiteral(
    ".podcast/series/%E3%82%B8%E3%83%A3%E3%82%BA%E3%83%BB%E3%83%88%E3%82%A5%E3%83%8A%E3%82%A4%E3%83%88.xml");
const QString kQaFeed = QStringLiteral(".podcast/series/Q%26A%20_Radio_.xml");
const QString kAllFeed = QStringLiteral(".podcast/all.xml");

// An item as both apps must list it.
struct Item {
    const Recording* recording;
    const char* title;  // as feedparser gives it
    const char* path;   // below the base address
    qint64 published;   // seconds since the epoch
    // The value matches the recording's length rounded to the nearest second: 1.0 and 1.4 give 1,
    // 0.6 gives 1, and 2.6 gives 3.
    int seconds;
};

// The file name turns "<" and ">" into "_", keeps "&", and adds the air day in parentheses.
// kJazz2Item is published 86400 seconds, one day, after this item.
const Item kJazz1Item{&kJazz1, "第1回 <Bill & Jim> ]]>",
                      "%E3%82%B8%E3%83%A3%E3%82%BA%E3%83%BB%E3%83%88%E3%82%A5%E3%83%8A%E3%82%A4%E3%83%88/"
                      "%E7%AC%AC1%E5%9B%9E%20_Bill%20%26%20Jim_%20%5D%5D_%20%282026-12-10%29.m4a",
                      1796904000, 1};
const Item kJazz2Item{&kJazz2, "Night #2: 100% \"live\"?",
                      "%E3%82%B8%E3%83%A3%E3%82%BA%E3%83%BB%E3%83%88%E3%82%A5%E3%83%8A%E3%82%A4%E3%83%88/"
                      "Night%20%232_%20100%25%20_live__%20%282026-12-11%29.m4a",
                      1796990400, 1};
// REPLACED appears once for each dropped control byte, three times in all. The "[31mred" text that
// followed the escape byte stays. This item is published 32400 seconds after kJazz2Item, the gap
// from a 21:00 air to the next 06:00.
const Item kQa5Item{&kQa5, "Q&A #5 " REPLACED REPLACED "[31mred" REPLACED " 会話",
                    "Q%26A%20_Radio_/Q%26A%20%235%20__%5B31mred_%20%E4%BC%9A%E8%A9%B1%20%282026-12-12%29.m4a",
                    1797022800, 1};
// The tab stays in the title, but the file name, and so the address, has "_" in its place.
const Item kEnglishItem{&kEnglish, "Tab\there & a % sign",
                        "English%20%5D%5D_%20Hour/Tab_here%20%26%20a%20%25%20sign%20%282026-12-13%29.m4a", 1797109200,
                        1};
// Its address comes from the name the file was kept under, not from its title: "?" becomes %3F,
// "#" becomes %23 and "%" becomes %25, and no air day is added.
const Item kQa6Item{&kQa6, "what?", "Q%26A%20_Radio_/what%3F%20%236%20100%25.m4a", 1796763600, 1};

// Recorded by a later run.
const Recording kJazz3{"[radio]vod;jazz;r1;2026-12-15T21:00:00+09:00_2026-12-15T21:50:00+09:00",
                       "ジャズ・トゥナイト",
                       "第3回 夜",
                       "2026-12-15",
                       1400,
                       2.6};
// Its 2.6 seconds come back as 3.
const Item kJazz3Item{&kJazz3, "第3回 夜",
                      "%E3%82%B8%E3%83%A3%E3%82%BA%E3%83%BB%E3%83%88%E3%82%A5%E3%83%8A%E3%82%A4%E3%83%88/"
                      "%E7%AC%AC3%E5%9B%9E%20%E5%A4%9C%20%282026-12-15%29.m4a",
                      1797336000, 3};

// The items of a feed as written, each from "<item>" to "</item>".
std::vector<QByteArray> itemsOf(const QByteArray& feed) {
    std::vector<QByteArray> items;
    // Each search restarts one byte after the last "<item>", so items come out in file order. An
    // "<item>" with no closing tag after it ends the scan.
    for (qsizetype at = feed.indexOf("<item>"); at >= 0; at = feed.indexOf("<item>", at + 1)) {
        const qsizetype end = feed.indexOf("</item>", at);
        if (end < 0) break;
        // 7 is the length of "</item>", so each slice ends on the closing ">", and items written
        // by two runs can be compared byte for byte.
        items.push_back(feed.mid(at, end + 7 - at));
    }
    return items;
}

// Used to compare an inode and a modification time across publish runs.
struct stat statOf(const QString& path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info;
}

// Each test gets a fresh scene whose music folder the static server serves. recordAll or record
// must fill files before expectFeed, which reads the size of each item's file through it.
class PodcastClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty base address means the server never started, and error() says why. A failed
        // ASSERT in SetUp stops the test before its body runs.
        ASSERT_FALSE(server.baseUrl().isEmpty()) << server.error().toStdString();
        // These keywords pick the series that get feeds of their own: the jazz series and "Q&A
        // <Radio>" match, and "English ]]> Hour" matches neither.
        scene.follow({QStringLiteral("ジャズ"), QStringLiteral("^Q&A")});
    }

    // Records what every feed is made from; the file of each recording by its id.
    void recordAll() {
        // Entries with an empty path are filed by episodeTarget. The returned paths keep this
        // order, so made[5] is kGone's file, made[6] is kCut's and made[7] is kElsewhere's.
        const std::vector<QString> made =
            scene.record({{&kJazz1, {}},
                          {&kJazz2, {}},
                          {&kQa5, {}},
                          {&kEnglish, {}},
                          {&kQa6, scene.musicDir() + QStringLiteral("/Q&A _Radio_/what? #6 100%.m4a")},
                          {&kGone, {}},
                          {&kCut, {}},
                          {&kElsewhere, scene.musicDir() + QStringLiteral("/../Elsewhere/elsewhere.m4a")}});
        // Only the first five should reach a feed, so only their paths go into files for
        // expectFeed to size.
        const char* const kept[] = {kJazz1.id, kJazz2.id, kQa5.id, kEnglish.id, kQa6.id};
        for (std::size_t i = 0; i < std::size(kept); ++i) files[kept[i]] = made[i];
        // The library still lists kGone as recorded, but its file is gone.
        ASSERT_TRUE(QFile::remove(made[5]));
        QFile cut(made[6]);
        ASSERT_TRUE(cut.resize(cut.size() - 100));
        scene.fail(kFailed);
    }

    // The path is appended to the base address exactly as given, with no separator added.
    QString url(const QString& path) const { return server.baseUrl() + path; }

    // Both apps list exactly `items`, newest first, with their addresses, lengths, ids and times.
    void expectFeed(const QJsonObject& read, const QString& feedPath, const char* title,
                    const std::vector<const Item*>& items) {
        SCOPED_TRACE(feedPath.toStdString());
        // For each feed address, read holds what each app parsed, under "feedparser" and
        // "podcastparser".
        const QJsonObject feed = read["feeds"][url(feedPath)].toObject();
        const QJsonObject fp = feed["feedparser"].toObject();
        const QJsonObject pp = feed["podcastparser"].toObject();
        // feedparser sets bozo when it could not parse the feed cleanly. bozo_exception gives its
        // reason.
        EXPECT_FALSE(fp["bozo"].toBool()) << fp["bozo_exception"].toString().toStdString();
        EXPECT_EQ(fp["version"].toString(), QStringLiteral("rss20"));
        EXPECT_FALSE(pp.contains("error")) << pp["error"].toString().toStdString();
        EXPECT_EQ(fp["title"].toString(), QString::fromUtf8(title));
        EXPECT_EQ(pp["title"].toString(), QString::fromUtf8(title));
        // The feed's self link must be exactly the address it was fetched from.
        EXPECT_EQ(fp["self"].toArray(), QJsonArray{url(feedPath)});
        EXPECT_EQ(fp["image"].toString(), url(QStringLiteral(".podcast/cover.png")));
        EXPECT_EQ(pp["cover_url"].toString(), url(QStringLiteral(".podcast/cover.png")));

        const QJsonArray entries = fp["entries"].toArray();
        const QJsonArray episodes = pp["episodes"].toArray();
        // Checking both counts first lets the loop pair entries and episodes with items by
        // position, newest first.
        ASSERT_EQ(entries.size(), static_cast<qsizetype>(items.size()));
        ASSERT_EQ(episodes.size(), static_cast<qsizetype>(items.size()));
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Item& item = *items[i];
            SCOPED_TRACE(item.recording->id);
            const QString id = QString::fromUtf8(item.recording->id);
            // The expected length is the file's size on disk right now. files.at throws for a
            // recording that was never stored there.
            const QString length = QString::number(QFileInfo(files.at(item.recording->id)).size());
            const QJsonObject entry = entries[static_cast<qsizetype>(i)].toObject();
            EXPECT_EQ(entry["id"].toString(), id);
            EXPECT_EQ(entry["title"].toString(), QString::fromUtf8(item.title));
            EXPECT_EQ(entry["author"].toString(), QString::fromUtf8(item.recording->series));
            EXPECT_EQ(entry["published"].toInteger(), item.published);
            // feedparser gives the duration as text, while podcastparser gives total_time as a
            // number.
            EXPECT_EQ(entry["duration"].toString(), QString::number(item.seconds));
            const QJsonArray enclosures = entry["enclosures"].toArray();
            ASSERT_EQ(enclosures.size(), 1);
            EXPECT_EQ(enclosures[0]["href"].toString(), url(QString::fromUtf8(item.path)));
            // The same length is compared as text for feedparser and as an integer for
            // podcastparser.
            EXPECT_EQ(enclosures[0]["length"].toString(), length);
            EXPECT_EQ(enclosures[0]["type"].toString(), QStringLiteral("audio/mp4"));

            const QJsonObject episode = episodes[static_cast<qsizetype>(i)].toObject();
            EXPECT_EQ(episode["guid"].toString(), id);
            EXPECT_EQ(episode["published"].toInteger(), item.published);
            EXPECT_EQ(episode["total_time"].toInt(), item.seconds);
            ASSERT_EQ(episode["enclosures"].toArray().size(), 1);
            const QJsonObject enclosure = episode["enclosures"][0].toObject();
            EXPECT_EQ(enclosure["url"].toString(), url(QString::fromUtf8(item.path)));
            EXPECT_EQ(enclosure["file_size"].toInteger(), length.toLongLong());
            EXPECT_EQ(enclosure["mime_type"].toString(), QStringLiteral("audio/mp4"));
        }
    }

    // Declared before server, so it is built first, because the server's initializer reads
    // scene.musicDir().
    PodcastScene scene;
    StaticServer server{scene.musicDir()};
    // Maps each recording id to the path of its file. It is filled by recordAll and by the tests,
    // and read for sizes and hashes.
    std::map<std::string, QString> files;
};

TEST_F(PodcastClientTest, BothAppsListTheRecordingsOnDiskAndTheServerGivesEachItsFile) {
    recordAll();
    const PublishReport report = scene.publish(server.baseUrl());
    EXPECT_EQ(report.problems, QStringList());
    // Three feeds: all, then the two followed series. The all feed counts five, because kGone,
    // kCut, kFailed and kElsewhere drop out.
    ASSERT_EQ(report.feeds.size(), 3u);
    EXPECT_EQ(report.feeds[0].url, url(kAllFeed));
    EXPECT_EQ(report.feeds[0].episodes, 5);
    EXPECT_EQ(report.feeds[1].url, url(kQaFeed));
    EXPECT_EQ(report.feeds[1].episodes, 2);
    EXPECT_EQ(report.feeds[2].url, url(kJazzFeed));
    EXPECT_EQ(report.feeds[2].episodes, 2);
    // The series no keyword follows has no feed of its own.
    EXPECT_EQ(QDir(scene.feedDir() + QStringLiteral("/series")).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("Q&A _Radio_.xml"), QStringLiteral("ジャズ・トゥナイト.xml")}));

    // Passing true makes the script also fetch every enclosure and the cover, so "fetched" holds
    // each status and SHA-256.
    const QJsonObject read =
        readFeeds({{url(kAllFeed), scene.feedDir() + QStringLiteral("/all.xml")},
                   {url(kJazzFeed), scene.feedDir() + QStringLiteral("/series/ジャズ・トゥナイト.xml")},
                   {url(kQaFeed), scene.feedDir() + QStringLiteral("/series/Q&A _Radio_.xml")}},
                  true);
    // Newest air day first. kQa6 comes last because its air day is the earliest of the five.
    expectFeed(read, kAllFeed, "soramado: all recordings",
               {&kEnglishItem, &kQa5Item, &kJazz2Item, &kJazz1Item, &kQa6Item});
    expectFeed(read, kJazzFeed, "ジャズ・トゥナイト", {&kJazz2Item, &kJazz1Item});
    expectFeed(read, kQaFeed, "Q&A <Radio>", {&kQa5Item, &kQa6Item});

    // Every enclosure fetched from the server is its recording, byte for byte.
    const QJsonObject fetched = read["fetched"].toObject();
    for (const Item* item : {&kJazz1Item, &kJazz2Item, &kQa5Item, &kEnglishItem, &kQa6Item}) {
        const QJsonObject got = fetched[url(QString::fromUtf8(item->path))].toObject();
        SCOPED_TRACE(item->path);
        EXPECT_EQ(got["status"].toInt(), 200) << got["error"].toString().toStdString();
        // A matching hash shows the server returned the recording's own bytes at the address the
        // feed gave.
        EXPECT_EQ(got["sha256"].toString(), sha256Of(files.at(item->recording->id)));
    }
    // The cover too: a square PNG of 1400 pixels, the least podcast apps take.
    const QByteArray cover = fileBytes(scene.feedDir() + QStringLiteral("/cover.png"));
    // 24 bytes cover the 8-byte PNG signature and the IHDR chunk's length and type, then its width
    // at offset 16 and height at 20, each four bytes big-endian.
    ASSERT_GE(cover.size(), 24);
    EXPECT_EQ(cover.left(8), QByteArray("\x89PNG\r\n\x1a\n"));
    // 0x578 is 1400, given once for the width and once for the height.
    EXPECT_EQ(cover.mid(16, 8), QByteArray::fromHex("0000057800000578"));
    EXPECT_EQ(fetched[url(QStringLiteral(".podcast/cover.png"))]["sha256"].toString(),
              sha256Of(scene.feedDir() + QStringLiteral("/cover.png")));
    // The web server runs as another user: what soramado writes there is as readable as the
    // recordings beside it.
    struct stat recording {};
    struct stat feed {};
    ASSERT_EQ(::stat(QFile::encodeName(files.at(kJazz1.id)).constData(), &recording), 0);
    ASSERT_EQ(::stat(QFile::encodeName(scene.feedDir() + QStringLiteral("/all.xml")).constData(), &feed), 0);
    // The feed's permission bits must equal the recording's with execute bits masked off. A
    // recording at 0644 expects 0644, and one at 0755 also expects 0644.
    EXPECT_EQ(feed.st_mode & 0777, recording.st_mode & 0666);
}

TEST_F(PodcastClientTest, AFeedWrittenAgainKeepsEveryUnchangedItemAndDropsARemovedFile) {
    recordAll();
    scene.publish(server.baseUrl());
    const QString all = scene.feedDir() + QStringLiteral("/all.xml");
    const QByteArray before = fileBytes(all);

    // A run that changed nothing writes nothing: the server's Last-Modified holds, and an app
    // that asks whether the feed changed hears that it did not.
    const struct stat first = statOf(all);
    const PublishReport again = scene.publish(server.baseUrl());
    EXPECT_EQ(again.problems, QStringList());
    const struct stat second = statOf(all);
    // The same inode means the file was not replaced by a new one.
    EXPECT_EQ(second.st_ino, first.st_ino);
    // The same nanoseconds of modification time mean it was not rewritten in place either.
    EXPECT_EQ(second.st_mtim.tv_nsec, first.st_mtim.tv_nsec);
    EXPECT_EQ(fileBytes(all), before);

    // The next run records an episode, and the user has removed another's file.
    ASSERT_TRUE(QFile::remove(files.at(kJazz2.id)));
    // kJazz3 airs after every other recording, so its item should lead both the all feed and the
    // jazz feed.
    files[kJazz3.id] = scene.record(kJazz3);
    EXPECT_EQ(scene.publish(server.baseUrl()).problems, QStringList());
    const QByteArray after = fileBytes(all);

    // The first run wrote English, Q&A #5, Night #2, the first jazz episode, then kQa6, so Night
    // #2 is at index 2.
    std::vector<QByteArray> kept = itemsOf(before);
    ASSERT_EQ(kept.size(), 5u);
    kept.erase(kept.begin() + 2);  // Night #2, removed
    std::vector<QByteArray> now = itemsOf(after);
    ASSERT_EQ(now.size(), 5u);
    EXPECT_TRUE(now.front().contains("第3回 夜"));
    now.erase(now.begin());
    // The four items that remain must be byte-identical to what the first run wrote, with the only
    // change being the new item at the front.
    EXPECT_EQ(now, kept);

    // Passing false means nothing is fetched; only the parsed feeds are checked.
    const QJsonObject read = readFeeds(
        {{url(kAllFeed), all}, {url(kJazzFeed), scene.feedDir() + QStringLiteral("/series/ジャズ・トゥナイト.xml")}},
        false);
    expectFeed(read, kAllFeed, "soramado: all recordings",
               {&kJazz3Item, &kEnglishItem, &kQa5Item, &kJazz1Item, &kQa6Item});
    expectFeed(read, kJazzFeed, "ジャズ・トゥナイト", {&kJazz3Item, &kJazz1Item});
}

TEST_F(PodcastClientTest, HostileTitlesMakeFeedsBothAppsRead) {
    // Every control character XML 1.0 forbids or discourages, the two non-characters, markup
    // that would close the feed's elements, comments, entities, CDATA's end, a character
    // beyond U+FFFF.
    QString hostile;
    // Code points 1 to 31 minus tab, line feed and carriage return give 28 characters, the 28
    // replacement characters that open replacedTitle.
    for (char16_t c = 1; c < 0x20; ++c)
        if (c != u'\t' && c != u'\n' && c != u'\r') hostile += QChar(c);
    hostile += u'|';
    // DEL and two C1 controls, each expected back as one U+FFFD.
    for (const char16_t c : {u'\x7f', u'\x85', u'\x9f'}) hostile += QChar(c);
    hostile += u'|';
    // U+FFFE and U+FFFF, expected back as two U+FFFD.
    for (const char16_t c : {u'\xfffe', u'\xffff'}) hostile += QChar(c);
    // This markup must come back verbatim after escaping. It ends with one character beyond
    // U+FFFF, written as four UTF-8 bytes.
    hostile +=
        QStringLiteral("|</title></item></channel></rss>]]><!-- &amp; &#0; ") + QString::fromUtf8("\xF0\x9F\x98\x80");
    const QByteArray id = "hostile <&> ]]> \x02";
    const QByteArray series = "<!--x--> ]]> &#0; \x02 /../ .hidden";
    // The title "placeholder" names the file. The hostile title only reaches the library
    // afterwards, through noteSeen.
    const Recording recording{id.constData(), series.constData(), "placeholder", "2026-12-10", 440, 1.0};
    // This adds to the SetUp keywords and matches this series, which gives the second feed.
    scene.follow({QStringLiteral("!--x")});
    const QString file = scene.record(recording);
    // The title as the feeds of a catalogue could give it, beyond what a file name may hold.
    scene.library().noteSeen(EpisodeInfo{QString::fromUtf8(id), QString::fromUtf8(series), {}, {}, hostile, {}, {}});
    files[recording.id] = file;

    const PublishReport report = scene.publish(server.baseUrl());
    EXPECT_EQ(report.problems, QStringList());
    ASSERT_EQ(report.feeds.size(), 2u);
    // In the series file name, "<", ">", the 0x02 byte and each "/" become "_". The rest is
    // URL-encoded in the address, including "!", which becomes %21.
    EXPECT_EQ(report.feeds[1].url, url(QStringLiteral(".podcast/series/"
                                                      "_%21--x--_%20%5D%5D_%20%26%230%3B%20_%20_.._%20.hidden.xml")));
    EXPECT_TRUE(QFileInfo::exists(scene.feedDir() + QStringLiteral("/series/_!--x--_ ]]_ &#0; _ _.._ .hidden.xml")));

    const QJsonObject read = readFeeds(
        {{report.feeds[0].url, scene.feedDir() + QStringLiteral("/all.xml")},
         {report.feeds[1].url, scene.feedDir() + QStringLiteral("/series/_!--x--_ ]]_ &#0; _ _.._ .hidden.xml")}},
        true);
    // 28 replacement characters, then three and two more between the bars. The markup and the
    // character beyond U+FFFF are kept as they are.
    const QString replacedTitle =
        QString(28, QChar::ReplacementCharacter) +
        QString::fromUtf8("|" REPLACED REPLACED REPLACED "|" REPLACED REPLACED
                          "|</title></item></channel></rss>]]><!-- &amp; &#0; \xF0\x9F\x98\x80");
    for (const PublishedFeed& feed : report.feeds) {
        SCOPED_TRACE(feed.url.toStdString());
        const QJsonObject fp = read["feeds"][feed.url]["feedparser"].toObject();
        const QJsonObject pp = read["feeds"][feed.url]["podcastparser"].toObject();
        EXPECT_FALSE(fp["bozo"].toBool()) << fp["bozo_exception"].toString().toStdString();
        EXPECT_FALSE(pp.contains("error")) << pp["error"].toString().toStdString();
        ASSERT_EQ(fp["entries"].toArray().size(), 1);
        ASSERT_EQ(pp["episodes"].toArray().size(), 1);
        // The id keeps "<", "&" and "]]>" as text, and only the control byte is replaced.
        EXPECT_EQ(fp["entries"][0]["id"].toString(), QString::fromUtf8("hostile <&> ]]> " REPLACED));
        EXPECT_EQ(pp["episodes"][0]["guid"].toString(), QString::fromUtf8("hostile <&> ]]> " REPLACED));
        EXPECT_EQ(fp["entries"][0]["title"].toString(), replacedTitle);
        EXPECT_EQ(pp["episodes"][0]["title"].toString(), replacedTitle);
        // The author keeps "/../" and "&#0;" as plain text; only the 0x02 byte changes.
        EXPECT_EQ(fp["entries"][0]["author"].toString(),
                  QString::fromUtf8("<!--x--> ]]> &#0; " REPLACED " /../ .hidden"));
        // The address comes from feedparser's parse, so "fetched" must hold that same key. Its
        // hash shows the served file is the recording.
        const QString enclosure = fp["entries"][0]["enclosures"][0]["href"].toString();
        EXPECT_EQ(read["fetched"][enclosure]["sha256"].toString(), sha256Of(file));
    }
}

}  // namespace
}  // namespace soramado::test
