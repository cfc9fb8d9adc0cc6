// A server that trickles, an answer cut on the way and a keyword that backtracks without end
// all end in bounded time with their error, and leave nothing half-taken in the window. The
// fetch's deadline is cut to 2 s here; the 120 s default is checked with the other settings.
#include "FeedFaultWindow.h"

#include <chrono>

using namespace soramado;
using namespace soramado::test;
using namespace std::chrono_literals;

namespace {

// A whole answer with neither a length nor chunks, then the connection ends: with
// close_notify the body is complete, without it the end may be a cut.
CatalogueServer::Script unframed(std::string body, bool closeNotify) {
    return [body = std::move(body), closeNotify](loopback::Connection& c) {
        c.write(loopback::httpAnswerHead(200, {{"Connection", "close"}}) + body);
        if (closeNotify) c.close();
        else c.drop();
    };
}

class FaultWindow : public FeedFaultWindow {
protected:
    void SetUp() override {
        showWindow([](FeedClientSettings& settings) {
            settings.readTimeout = 1000ms;
            settings.totalTimeout = 2000ms;
        });
    }
};

}  // namespace

TEST_F(FaultWindow, TrickledNewArrivalsEndAtTheDeadlineAndTheNextSearchFetchesAgain) {
    const std::string feed = R"({"corners":[)" + corner("Jazz", "J1", "01") + "]}";
    // Never a second of silence, but 40 s in all.
    server.setScript(CatalogueServer::kNewArrivalsPath, [feed](loopback::Connection& c) {
        c.write(loopback::httpAnswerHead(200, {{"Content-Length", std::to_string(feed.size() + 100)}}));
        c.trickle(feed + std::string(100, ' '), 200ms);
    });
    const auto start = std::chrono::steady_clock::now();
    search("Jazz");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(messages.messages, QStringList{"EIdReadTimeout"});
    expectNewArrivalsNotKept();

    server.setBody(CatalogueServer::kNewArrivalsPath, feed);
    search("Jazz");
    EXPECT_EQ(rows("ListBox2"), QStringList{"Jazz"});
    EXPECT_TRUE(state.CornersLoaded);
}

TEST_F(FaultWindow, NewArrivalsCutWithoutCloseNotifyAreNotKept) {
    const std::string whole =
        R"({"corners":[)" + corner("Jazz One", "J1", "01") + "," + corner("Jazz Two", "J2", "02") + "]}";
    // Cut after the first corner: still valid JSON, one series short.
    server.setScript(CatalogueServer::kNewArrivalsPath,
                     unframed(R"({"corners":[)" + corner("Jazz One", "J1", "01") + "]}", false));
    search("Jazz");
    EXPECT_EQ(messages.messages, QStringList{"EIdConnClosedGracefully"});
    expectNewArrivalsNotKept();

    server.setScript(CatalogueServer::kNewArrivalsPath, unframed(whole, true));
    search("Jazz");
    EXPECT_EQ(messages.messages, QStringList{"EIdConnClosedGracefully"});
    EXPECT_EQ(rows("ListBox2"), QStringList({"Jazz One", "Jazz Two"}));
    EXPECT_EQ(control<QLabel>("Label8")->text(), "2");
}

TEST_F(FaultWindow, SeriesCutWithoutCloseNotifyKeepsTheEpisodesListed) {
    server.setScript(CatalogueServer::seriesTarget("J2", "02"), unframed(episodes("Cut"), false));
    expectSecondSeriesFailsKeepingTheFirst("EIdConnClosedGracefully");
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
    EXPECT_EQ(messages.errors, QStringList{"Error while matching the regular expression: match limit exceeded"});
    EXPECT_EQ(rows("ListBox2"), QStringList{"Jazz Tonight 0"});
    EXPECT_EQ(state.SiteIds.at(0), "S0");
    EXPECT_EQ(control<QLabel>("Label8")->text(), "1000") << "the count is left as it was";
    EXPECT_TRUE(state.CornersLoaded) << "the feed stays kept";
}
