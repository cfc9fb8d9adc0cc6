// A server that trickles, an answer cut on the way and a keyword that backtracks without end
// all end in bounded time with their error, and leave nothing half-taken in the window. The
// fetch's deadline is cut to 2 s here; the 120 s default is checked with the other settings.
#include "CatalogueServer.h"
#include "ListClicks.h"
#include "WindowFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <chrono>

using namespace soramado;
using namespace soramado::testing;
using namespace std::chrono_literals;

namespace {

std::string corner(const std::string& title, const std::string& siteId, const std::string& cornerId) {
    return R"({"id":1,"title":")" + title + R"(","a":"","b":"","c":"","d":"","series_site_id":")" + siteId +
           R"(","corner_site_id":")" + cornerId + R"("})";
}

std::string episodes(const std::string& title) {
    return R"({"episodes":[{"program_title":")" + title +
           R"(","onair_date":"D","stream_url":"http://127.0.0.1:1/a.m3u8",)"
           R"("aa_contents_id":"x;2026-12-01T06:00:00+09:00_2026-12-01T06:15:00+09:00"}]})";
}

// A whole answer with neither a length nor chunks, then the connection ends: with
// close_notify the body is complete, without it the end may be a cut.
CatalogueServer::Script unframed(std::string body, bool closeNotify) {
    return [body = std::move(body), closeNotify](loopback::Connection& c) {
        c.write(loopback::httpAnswerHead(200, {{"Connection", "close"}}) + body);
        if (closeNotify) c.close();
        else c.drop();
    };
}

class FaultWindow : public WindowFixture {
protected:
    CatalogueServer server;

    void SetUp() override {
        apiBaseUrl = server.baseUrl();
        caFile = server.caFile();
        FormEnvironment env = environment();
        env.feedSettings.readTimeout = 1000ms;
        env.feedSettings.totalTimeout = 2000ms;
        window = std::make_unique<TForm1>(state, env);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void expectNothingKept() {
        EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join("\n").toStdString();
        EXPECT_FALSE(state.CornersLoaded);
        EXPECT_TRUE(state.CornersText.empty());
        EXPECT_TRUE(rows("ListBox2").isEmpty());
        EXPECT_EQ(control<QLabel>("Label8")->text(), "");
    }
};

}  // namespace

TEST_F(FaultWindow, TrickledNewArrivalsEndAtTheDeadlineAndTheNextSearchFetchesAgain) {
    const std::string feed = R"({"corners":[)" + corner("Jazz", "J1", "01") + "]}";
    // Never a second of silence, but 20 s in all.
    server.setScript(CatalogueServer::kNewArrivalsPath, [feed](loopback::Connection& c) {
        c.write(loopback::httpAnswerHead(200, {{"Content-Length", std::to_string(feed.size() + 100)}}));
        c.trickle(feed + std::string(100, ' '), 200ms);
    });
    const auto start = std::chrono::steady_clock::now();
    search("Jazz");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(messages.messages, QStringList{"EIdReadTimeout"});
    expectNothingKept();

    server.setBody(CatalogueServer::kNewArrivalsPath, feed);
    search("Jazz");
    EXPECT_EQ(rows("ListBox2"), QStringList{"Jazz"});
    EXPECT_TRUE(state.CornersLoaded);
}

TEST_F(FaultWindow, NewArrivalsCutWithoutCloseNotifyAreNotKept) {
    const std::string whole = R"({"corners":[)" + corner("Jazz One", "J1", "01") + "," + corner("Jazz Two", "J2", "02") + "]}";
    // Cut after the first corner: still valid JSON, one series short.
    server.setScript(CatalogueServer::kNewArrivalsPath, unframed(R"({"corners":[)" + corner("Jazz One", "J1", "01") + "]}", false));
    search("Jazz");
    EXPECT_EQ(messages.messages, QStringList{"EIdConnClosedGracefully"});
    expectNothingKept();

    server.setScript(CatalogueServer::kNewArrivalsPath, unframed(whole, true));
    search("Jazz");
    EXPECT_EQ(messages.messages, QStringList{"EIdConnClosedGracefully"});
    EXPECT_EQ(rows("ListBox2"), QStringList({"Jazz One", "Jazz Two"}));
    EXPECT_EQ(control<QLabel>("Label8")->text(), "2");
}

TEST_F(FaultWindow, SeriesCutWithoutCloseNotifyKeepsTheEpisodesListed) {
    server.setBody(CatalogueServer::kNewArrivalsPath,
                   R"({"corners":[)" + corner("Jazz One", "J1", "01") + "," + corner("Jazz Two", "J2", "02") + "]}");
    server.setBody(CatalogueServer::seriesTarget("J1", "01"), episodes("First"));
    server.setScript(CatalogueServer::seriesTarget("J2", "02"), unframed(episodes("Cut"), false));
    search("Jazz");
    doubleClickRow(control<QListWidget>("ListBox2"), 0);
    ASSERT_EQ(rows("ListBox1"), QStringList{"First D"});
    const std::string keptText(state.EpisodesText.view());

    doubleClickRow(control<QListWidget>("ListBox2"), 1);
    EXPECT_EQ(messages.messages, QStringList{"EIdConnClosedGracefully"});
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join("\n").toStdString();
    EXPECT_EQ(rows("ListBox1"), QStringList{"First D"});
    EXPECT_EQ(state.EpisodesText.view(), keptText);
    EXPECT_EQ(state.EpisodeTitles.at(0), "First");
}

TEST_F(FaultWindow, BacktrackingKeywordEndsWithTheErrorAndTheSeriesFoundBefore) {
    std::string corners;
    for (int i = 0; i < 3000; ++i) {
        const std::string title = i % 3 == 0 ? "Jazz Tonight " + std::to_string(i) : "Classical Concert Hall (Live)";
        corners += (i == 0 ? "" : ",") + corner(title, "S" + std::to_string(i), "C");
    }
    server.setBody(CatalogueServer::kNewArrivalsPath, R"({"corners":[)" + corners + "]}");
    search("Jazz");
    ASSERT_EQ(control<QLabel>("Label8")->text(), "1000");

    search(R"((\w+\s?)+$)");
    EXPECT_EQ(messages.errors,
              QStringList{"Error while matching the regular expression: match limit exceeded"});
    EXPECT_EQ(rows("ListBox2"), QStringList{"Jazz Tonight 0"});
    EXPECT_EQ(state.SiteIds.at(0), "S0");
    EXPECT_EQ(control<QLabel>("Label8")->text(), "1000") << "the count is left as it was";
    EXPECT_TRUE(state.CornersLoaded) << "the feed stays kept";
}
