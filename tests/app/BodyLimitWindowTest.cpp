// An answer body past the client's limit fails like any request: the error's name alone, and
// nothing the window listed or kept changes. The limit is cut to 4 KiB here; the 64 MiB default
// is checked with the other settings.
#include "CatalogueServer.h"
#include "ListClicks.h"
#include "WindowFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using namespace soramado;
using namespace soramado::test;

namespace {

constexpr std::size_t kLimit = 4096;

std::string corner(const std::string& title, const std::string& siteId, const std::string& cornerId) {
    return R"({"id":1,"title":")" + title + R"(","a":"","b":"","c":"","d":"","series_site_id":")" + siteId +
           R"(","corner_site_id":")" + cornerId + R"("})";
}

std::string episodes(const std::string& title) {
    return R"({"episodes":[{"program_title":")" + title +
           R"(","onair_date":"D","stream_url":"http://127.0.0.1:1/a.m3u8",)"
           R"("aa_contents_id":"x;2026-12-01T06:00:00+09:00_2026-12-01T06:15:00+09:00"}]})";
}

class BodyLimitWindow : public WindowFixture {
protected:
    CatalogueServer server;

    void SetUp() override {
        apiBaseUrl = server.baseUrl();
        caFile = server.caFile();
        FormEnvironment env = environment();
        env.feedSettings.maxBodyBytes = kLimit;
        window = std::make_unique<TForm1>(state, env);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
};

}  // namespace

TEST_F(BodyLimitWindow, NewArrivalsPastTheLimitFailAndTheNextSearchFetchesAgain) {
    server.setBody(CatalogueServer::kNewArrivalsPath,
                   R"({"corners":[)" + corner("Jazz " + std::string(kLimit, 'x'), "J1", "01") + "]}");
    search("Jazz");
    EXPECT_EQ(messages.messages, QStringList{"EIdResponseTooLarge"});
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join("\n").toStdString();
    EXPECT_FALSE(state.CornersLoaded);
    EXPECT_TRUE(state.CornersText.empty());
    EXPECT_TRUE(rows("ListBox2").isEmpty());
    EXPECT_EQ(control<QLabel>("Label8")->text(), "");

    server.setBody(CatalogueServer::kNewArrivalsPath, R"({"corners":[)" + corner("Jazz", "J1", "01") + "]}");
    search("Jazz");
    EXPECT_EQ(rows("ListBox2"), QStringList{"Jazz"});
    EXPECT_TRUE(state.CornersLoaded);
}

TEST_F(BodyLimitWindow, SeriesPastTheLimitKeepsTheEpisodesListed) {
    server.setBody(CatalogueServer::kNewArrivalsPath,
                   R"({"corners":[)" + corner("Jazz One", "J1", "01") + "," + corner("Jazz Two", "J2", "02") + "]}");
    server.setBody(CatalogueServer::seriesTarget("J1", "01"), episodes("First"));
    server.setBody(CatalogueServer::seriesTarget("J2", "02"), episodes(std::string(kLimit, 'x')));
    search("Jazz");
    doubleClickRow(control<QListWidget>("ListBox2"), 0);
    ASSERT_EQ(rows("ListBox1"), QStringList{"First D"});
    const std::string keptText(state.EpisodesText.view());

    doubleClickRow(control<QListWidget>("ListBox2"), 1);
    EXPECT_EQ(messages.messages, QStringList{"EIdResponseTooLarge"});
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join("\n").toStdString();
    EXPECT_EQ(rows("ListBox1"), QStringList{"First D"});
    EXPECT_EQ(state.EpisodesText.view(), keptText);
    EXPECT_EQ(state.EpisodeTitles.at(0), "First");
    EXPECT_EQ(state.DurationSeconds, 900);
}
