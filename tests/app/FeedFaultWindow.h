#pragma once

// Window tests of feeds that fail: the catalogue server, small feed bodies, a window whose
// feed client has the limits a test chooses, and what a failed series fetch must leave.
#include "CatalogueServer.h"
#include "ListClicks.h"
#include "WindowFixture.h"

#include <QLabel>
#include <QListWidget>

#include <functional>
#include <string>

namespace soramado::test {

inline std::string corner(const std::string& title, const std::string& siteId, const std::string& cornerId) {
    return R"({"id":1,"title":")" + title + R"(","a":"","b":"","c":"","d":"","series_site_id":")" + siteId +
           R"(","corner_site_id":")" + cornerId + R"("})";
}

// One episode of 15 minutes.
inline std::string episodes(const std::string& title) {
    return R"({"episodes":[{"program_title":")" + title +
           R"(","onair_date":"D","stream_url":"http://127.0.0.1:1/a.m3u8",)"
           R"("aa_contents_id":"x;2026-12-01T06:00:00+09:00_2026-12-01T06:15:00+09:00"}]})";
}

class FeedFaultWindow : public WindowFixture {
protected:
    CatalogueServer server;

    void showWindow(const std::function<void(FeedClientSettings&)>& limits) {
        apiBaseUrl = server.baseUrl();
        caFile = server.caFile();
        FormEnvironment env = environment();
        limits(env.feedSettings);
        window = std::make_unique<TForm1>(state, env);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // A failed new-arrivals fetch: no error report, nothing kept, nothing listed, so the next
    // search fetches again.
    void expectNewArrivalsNotKept() {
        EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join("\n").toStdString();
        EXPECT_FALSE(state.CornersLoaded);
        EXPECT_TRUE(state.CornersText.empty());
        EXPECT_TRUE(rows("ListBox2").isEmpty());
        EXPECT_EQ(control<QLabel>("Label8")->text(), "");
    }

    // Lists the episode of series J1/01, then opens series J2/02, whose answer the test has
    // set to fail with `kind`: the message shows the name alone, and the episode listed
    // before stays with its fields.
    void expectSecondSeriesFailsKeepingTheFirst(const QString& kind) {
        server.setBody(CatalogueServer::kNewArrivalsPath, R"({"corners":[)" + corner("Jazz One", "J1", "01") + "," +
                                                              corner("Jazz Two", "J2", "02") + "]}");
        server.setBody(CatalogueServer::seriesTarget("J1", "01"), episodes("First"));
        search("Jazz");
        doubleClickRow(control<QListWidget>("ListBox2"), 0);
        ASSERT_EQ(rows("ListBox1"), QStringList{"First D"});
        const std::string keptText(state.EpisodesText.view());

        doubleClickRow(control<QListWidget>("ListBox2"), 1);
        EXPECT_EQ(messages.messages, QStringList{kind});
        EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join("\n").toStdString();
        EXPECT_EQ(rows("ListBox1"), QStringList{"First D"});
        EXPECT_EQ(state.EpisodesText.view(), keptText);
        EXPECT_EQ(state.EpisodeTitles.at(0), "First");
        EXPECT_EQ(state.DurationSeconds, 900);
    }
};

}  // namespace soramado::test
