// soramado-cli feeds, and the feeds a watch run writes after it: in-process against the loopback
// catalogue, with real ffmpeg recording the stream.
#include "CliFixture.h"
#include "TestFiles.h"

#include <QFileInfo>
#include <gmock/gmock.h>

namespace soramado::test {
namespace {

using ::testing::HasSubstr;

class FeedsCommandTest : public CliFixture {
protected:
    void SetUp() override {
        CliFixture::SetUp();
        catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {episode("ラジオ英会話 第10回", "2026-12-14")}}});
        ASSERT_EQ(cli({"subscribe", "英会話"}).code, 0);
    }
    cli::CliSettings withFeeds() const {
        cli::CliSettings s = settings();
        s.feedBaseUrl = QStringLiteral("https://nas.local/radio/");
        return s;
    }
    QString feedDir() const { return musicDir() + QStringLiteral("/.podcast"); }
};

TEST_F(FeedsCommandTest, WithoutAnAddressNothingIsWrittenAndTheMessageSaysHowToSetIt) {
    const CliResult feeds = cli({"feeds"});
    EXPECT_EQ(feeds.code, 2);
    EXPECT_EQ(feeds.out, "");
    EXPECT_THAT(feeds.err, HasSubstr("no feed was written: feed-base-url is not set"));
    EXPECT_THAT(feeds.err, HasSubstr("\n  soramado-cli config set feed-base-url https://nas.local/radio/\n"));
    // A watch run without it writes none and says nothing of it.
    const CliResult watch = cli({"watch", "--quiet"});
    EXPECT_EQ(watch.code, 0) << watch.err;
    EXPECT_EQ(watch.err, "");
    EXPECT_FALSE(QFileInfo::exists(feedDir()));
}

}  // namespace
}  // namespace soramado::test
