// soramado-cli feeds, and the feeds a watch run writes after it: in-process against the loopback
// catalogue, with real ffmpeg recording the stream.
#include "CliFixture.h"
#include "TestFiles.h"

#include <QFileInfo>
#include <gmock/gmock.h>

namespace soramado::test {
namespace {

using ::testing::HasSubstr;

// Each test starts with one series offered and already subscribed.
class FeedsCommandTest : public CliFixture {
protected:
    void SetUp() override {
        CliFixture::SetUp();
        catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {episode("ラジオ英会話 第10回", "2026-12-14")}}});
        ASSERT_EQ(cli({"subscribe", "英会話"}).code, 0);
    }
    // The fixture's settings plus a feed base URL; without one, feeds refuses and watch writes no
    // feed.
    CliSetup withFeeds() const {
        CliSetup s = settings();
        s.feedBaseUrl = QStringLiteral("https://nas.local/radio/");
        return s;
    }
    // The feed folder the tests expect, a dot folder inside the music folder.
    QString feedDir() const { return musicDir() + QStringLiteral("/.podcast"); }
};

TEST_F(FeedsCommandTest, WithoutAnAddressNothingIsWrittenAndTheMessageSaysHowToSetIt) {
    const CliResult feeds = cli({"feeds"});
    // Exit code 2, with nothing on stdout.
    EXPECT_EQ(feeds.code, 2);
    EXPECT_EQ(feeds.out, "");
    EXPECT_THAT(feeds.err, HasSubstr("no feed was written: feed-base-url is not set"));
    // The message gives the exact command to set the address, indented on a line of its own.
    EXPECT_THAT(feeds.err, HasSubstr("\n  soramado-cli config set feed-base-url https://nas.local/radio/\n"));
    // A watch run without it writes none and says nothing of it.
    const CliResult watch = cli({"watch", "--quiet"});
    EXPECT_EQ(watch.code, 0) << watch.err;
    EXPECT_EQ(watch.err, "");
    // Not even the feed folder is created.
    EXPECT_FALSE(QFileInfo::exists(feedDir()));
}

TEST_F(FeedsCommandTest, AWatchRunWritesTheFeedsAndFeedsListsTheirAddresses) {
    const CliResult watch = cliWith(withFeeds(), {"watch", "--quiet"});
    ASSERT_EQ(watch.code, 0) << watch.err;
    EXPECT_EQ(watch.err, "");
    const std::string all = fileBytes(feedDir() + QStringLiteral("/all.xml")).toStdString();
    // The guid is the episode id, marked as no permalink.
    EXPECT_THAT(all, HasSubstr("<guid isPermaLink=\"false\">[radio]vod;ラジオ英会話 第10回;r1;"
                               "2026-12-14T06:00:00+09:00_2026-12-14T06:00:06+09:00</guid>"));
    // The enclosure address is the base URL followed by the percent-encoded path of the recording
    // under the music folder; only its start is checked, since the length depends on the recorded
    // bytes.
    EXPECT_THAT(all, HasSubstr("<enclosure url=\"https://nas.local/radio/"
                               "%E3%83%A9%E3%82%B8%E3%82%AA%E8%8B%B1%E4%BC%9A%E8%A9%B1/"
                               "%E3%83%A9%E3%82%B8%E3%82%AA%E8%8B%B1%E4%BC%9A%E8%A9%B1%20%E7%AC%AC10%E5%9B%9E%20"
                               "%282026-12-14%29.m4a\" length=\""));
    // The pubDate is the start in the episode id, 06:00 at +09:00 on 2026-12-14, in RFC 822 form.
    EXPECT_THAT(all, HasSubstr("<pubDate>Mon, 14 Dec 2026 06:00:00 +0900</pubDate>"));
    EXPECT_THAT(all, HasSubstr("<itunes:duration>6</itunes:duration>"));
    // A per-series feed and a cover image are written beside all.xml.
    EXPECT_TRUE(QFileInfo(feedDir() + QStringLiteral("/series/ラジオ英会話.xml")).isFile());
    EXPECT_TRUE(QFileInfo(feedDir() + QStringLiteral("/cover.png")).isFile());

    const CliResult feeds = cliWith(withFeeds(), {"feeds"});
    EXPECT_EQ(feeds.code, 0) << feeds.err;
    // Each line holds the feed address, its title and its episode count, separated by tabs; the
    // all-recordings feed comes first.
    EXPECT_EQ(feeds.out,
              "https://nas.local/radio/.podcast/all.xml\tsoramado: all recordings\t1 episode\n"
              "https://nas.local/radio/.podcast/series/%E3%83%A9%E3%82%B8%E3%82%AA%E8%8B%B1%E4%BC%9A%E8%A9%B1.xml"
              "\tラジオ英会話\t1 episode\n");
    EXPECT_EQ(feeds.err, "");
}

TEST_F(FeedsCommandTest, FeedsThatCannotBeWrittenLeaveTheRecordingsAndTheRunsExitCodeAlone) {
    ASSERT_TRUE(QDir().mkpath(musicDir()));
    // A plain file where the feed folder would go, so writing the feeds fails.
    writeBytes(feedDir(), "a file where the feed folder goes");
    const CliResult watch = cliWith(withFeeds(), {"watch", "--quiet"});
    // The run still exits 0 and the recording is kept: a feed that cannot be written is only
    // reported.
    EXPECT_EQ(watch.code, 0) << watch.err;
    EXPECT_THAT(watch.err, HasSubstr("soramado-cli: the podcast feeds were not written: "));
    EXPECT_TRUE(QFileInfo(musicDir() + QStringLiteral("/ラジオ英会話/ラジオ英会話 第10回 (2026-12-14).m4a")).isFile());

    const CliResult feeds = cliWith(withFeeds(), {"feeds"});
    // feeds itself fails with code 4, names the reason and leaves the file as it was.
    EXPECT_EQ(feeds.code, 4);
    EXPECT_THAT(feeds.err, HasSubstr("is not a folder"));
    EXPECT_EQ(fileBytes(feedDir()), "a file where the feed folder goes");
}

}  // namespace
}  // namespace soramado::test
