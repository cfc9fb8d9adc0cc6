// Search, series and episode list through the window, against the API on a loopback TLS server.
#include "CatalogueServer.h"
#include "ListClicks.h"
#include "WindowFixture.h"
#include "app/FeedFailureMessage.h"
#include "feed/FeedRequestError.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

using namespace soramado;
using namespace soramado::test;

namespace {

// JSON for one new-arrivals corner, joined as plain text. The id, title and both site ids go in
// unescaped, so they must hold no quote or backslash; the other fields are empty strings.
std::string corner(int id, const std::string& title, const std::string& siteId, const std::string& cornerId) {
    return R"({"id":)" + std::to_string(id) + R"(,"title":")" + title +
           R"(","radio_broadcast":"R1","corner_name":"","onair_date":"","started_at":"","series_site_id":")" + siteId +
           R"(","corner_site_id":")" + cornerId + R"("})";
}

// Three corners: two have "Jazz" in the title and one has a Japanese title. The ids J1/01, N1/02
// and J2/03 pair with them by position.
const std::string kNewArrivals = R"({"corners":[)" + corner(1, "Jazz Tonight", "J1", "01") + "," +
                                 corner(2, "朝のニュース", "N1", "02") + "," + corner(3, "Late Jazz Club", "J2", "03") +
                                 "]}";

// One episode's JSON. Its aa_contents_id ends in the start and end times joined by "_", and the
// window works out the episode's duration from them.
std::string episode(const std::string& title, const std::string& date, const std::string& url, const std::string& start,
                    const std::string& end) {
    return R"({"program_title":")" + title + R"(","onair_date":")" + date + R"(","stream_url":")" + url +
           R"(","aa_contents_id":"[radio]vod;Late Jazz Club;r1,130;)" + start + "_" + end + R"("})";
}

}  // namespace

class CatalogueWindow : public WindowFixture {
protected:
    CatalogueServer server;

    // The server's address and CA must be set before makeWindow builds the window with them. The
    // new-arrivals body is served from the start.
    void SetUp() override {
        apiBaseUrl = server.baseUrl();
        caFile = server.caFile();
        server.setBody(CatalogueServer::kNewArrivalsPath, kNewArrivals);
        makeWindow();
        window->show();
        // Waiting until the window is exposed lets the clicks and double-clicks below reach it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Counts new-arrivals requests, to tell a search that fetched from one that used the text
    // already kept.
    std::size_t newArrivalFetches() {
        std::size_t count = 0;
        for (const auto& request : server.requests())
            if (request.target == CatalogueServer::kNewArrivalsPath) ++count;
        return count;
    }
};

TEST_F(CatalogueWindow, SearchListsMatchesOnceFetchedThenFromTheKeptText) {
    search("Jazz");
    // Matches come in feed order; Label8 shows how many there are, and the id lists follow the
    // rows.
    EXPECT_EQ(rows("ListBox2"), (QStringList{"Jazz Tonight", "Late Jazz Club"}));
    EXPECT_EQ(control<QLabel>("Label8")->text(), "2");
    EXPECT_EQ(state.SiteIds, (std::vector<QString>{"J1", "J2"}));
    EXPECT_EQ(state.CornerSiteIds, (std::vector<QString>{"01", "03"}));
    EXPECT_TRUE(state.CornersLoaded);
    EXPECT_TRUE(messages.messages.isEmpty() && messages.errors.isEmpty()) << messages.errors.join("\n").toStdString();

    // The second search filters the text already fetched, so there is one fetch in all, as checked
    // below.
    search(QStringLiteral("ニュース"));
    EXPECT_EQ(rows("ListBox2"), QStringList{QStringLiteral("朝のニュース")});
    EXPECT_EQ(control<QLabel>("Label8")->text(), "1");
    EXPECT_EQ(state.SiteIds.front(), "N1");
    EXPECT_EQ(newArrivalFetches(), 1u);

    search("nothing matches this");
    EXPECT_TRUE(rows("ListBox2").isEmpty());
    EXPECT_EQ(control<QLabel>("Label8")->text(), "0");
}

TEST_F(CatalogueWindow, SeriesDoubleClickListsItsEpisodes) {
    // Only J2/03, the second Jazz row, has a series feed. Episode 1 runs 23:00 to 23:50 (3000 s)
    // and episode 2 runs 23:00 to 23:30 (1800 s).
    server.setBody(CatalogueServer::seriesTarget("J2", "03"),
                   R"({"episodes":[)" +
                       episode("Late Jazz Club #1", "12月1日放送", "http://127.0.0.1:1/a.m3u8",
                               "2026-12-01T23:00:00+09:00", "2026-12-01T23:50:00+09:00") +
                       "," +
                       episode("Late Jazz Club #2", "12月8日放送", "http://127.0.0.1:1/b.m3u8",
                               "2026-12-08T23:00:00+09:00", "2026-12-08T23:30:00+09:00") +
                       "]}");
    search("Jazz");
    doubleClickRow(control<QListWidget>("ListBox2"), 1);
    EXPECT_TRUE(messages.messages.isEmpty() && messages.errors.isEmpty())
        << messages.messages.join("\n").toStdString() << messages.errors.join("\n").toStdString();

    EXPECT_EQ(state.SeriesUrl, server.baseUrl() + CatalogueServer::seriesTarget("J2", "03"));
    // Each row is the episode title and its broadcast date, joined by a space.
    EXPECT_EQ(rows("ListBox1"), (QStringList{QStringLiteral("Late Jazz Club #1 12月1日放送"),
                                             QStringLiteral("Late Jazz Club #2 12月8日放送")}));
    EXPECT_EQ(state.EpisodeUrls, (std::vector<QString>{"http://127.0.0.1:1/a.m3u8", "http://127.0.0.1:1/b.m3u8"}));
    EXPECT_EQ(state.EpisodeTitles.at(1), "Late Jazz Club #2");
    // The place of the countdown shows the last duration worked out; each episode keeps its own.
    EXPECT_EQ(state.DurationSeconds, 1800);
    EXPECT_EQ(control<QLabel>("Label2")->text(), "1800");
    EXPECT_EQ(control<QProgressBar>("ProgressBar1")->maximum(), 1800);
    ASSERT_EQ(state.EpisodeDurations.size(), 2u);
    // 23:50 less 23:00 is 50 minutes, which is 3000 s.
    EXPECT_EQ(state.EpisodeDurations[0], 3000);
    EXPECT_TRUE(messages.messages.isEmpty() && messages.errors.isEmpty()) << messages.errors.join("\n").toStdString();
}

// Neither the handler called directly nor a double-click below the rows finds a selected series,
// so no request reaches the server.
TEST_F(CatalogueWindow, DoubleClickWithoutASelectedSeriesDoesNothing) {
    control<QListWidget>("ListBox2")->setFocus();
    window->ListBox2DblClick();
    doubleClickBelowRows(control<QListWidget>("ListBox2"));
    EXPECT_TRUE(state.SeriesUrl.empty());
    EXPECT_EQ(server.requests().size(), 0u);
}

TEST_F(CatalogueWindow, FailuresLeaveWhatWasListed) {
    search("Jazz");
    ASSERT_EQ(rows("ListBox2").size(), 2);

    // A keyword that does not compile: the list is cleared, the count stays.
    search("(");
    // A keyword that is not a valid pattern is reported as a regular-expression error naming
    // offset 1.
    ASSERT_EQ(messages.errors.size(), 1);
    EXPECT_TRUE(messages.errors.first().startsWith(QStringLiteral("オフセット 1 で正規表現にエラーがあります: ")))
        << messages.errors.first().toStdString();
    EXPECT_TRUE(rows("ListBox2").isEmpty());
    // Label8 still shows 2, the count from the last search that worked.
    EXPECT_EQ(control<QLabel>("Label8")->text(), "2");

    // An empty keyword fails at the first title.
    search("");
    ASSERT_EQ(messages.errors.size(), 2);
    EXPECT_EQ(messages.errors.last(), QStringLiteral("RegEx に正規表現を指定する必要があります"));

    // A series whose feed is an HTML error page: the error report, the episode list kept empty.
    search("Jazz");
    // Row 0 is Jazz Tonight, J1/01, and no series body was set for it.
    doubleClickRow(control<QListWidget>("ListBox2"), 0);
    // A third error report is added, and nothing goes into messages.
    EXPECT_EQ(messages.errors.size(), 3);
    EXPECT_TRUE(rows("ListBox1").isEmpty());
    EXPECT_TRUE(messages.messages.isEmpty());
}

TEST_F(CatalogueWindow, BodyThatIsNotUtf8FailsAndTheNextSearchFetchesAgain) {
    // Bytes that are not UTF-8, placed inside otherwise well-formed JSON.
    server.setBody(CatalogueServer::kNewArrivalsPath, "{\"corners\":[\x82\xA0]}");
    search("Jazz");
    ASSERT_EQ(messages.errors.size(), 1);
    EXPECT_EQ(messages.errors.first(),
              QStringLiteral("Unicode 文字のマッピングがターゲットのマルチバイト コード ページに存在しません"));
    // Nothing is kept from the failed fetch, so the next search fetches again, making two fetches
    // in all.
    EXPECT_FALSE(state.CornersLoaded);

    server.setBody(CatalogueServer::kNewArrivalsPath, kNewArrivals);
    search("Jazz");
    EXPECT_EQ(rows("ListBox2").size(), 2);
    EXPECT_EQ(newArrivalFetches(), 2u);
}

// No server stands behind this fixture, and each test sets apiBaseUrl before makeWindow.
class OfflineWindow : public WindowFixture {};

TEST_F(OfflineWindow, RefusedConnectionShowsTheErrorNameOnly) {
    apiBaseUrl = "https://127.0.0.1:1";  // nothing listens on port 1
    makeWindow();
    // Clicking Filter starts the fetch that then fails.
    control<QPushButton>("Filter")->click();
    // The refused connection shows only the error's name, as a message rather than an error
    // report.
    EXPECT_EQ(messages.messages, QStringList{"EIdSocketError"});
    EXPECT_TRUE(messages.errors.isEmpty());
    EXPECT_FALSE(state.CornersLoaded);
    // Label8 stays empty because no search has ever listed anything.
    EXPECT_EQ(control<QLabel>("Label8")->text(), "");
}

TEST_F(OfflineWindow, WithNoAddressSetAnywhereTheMessageSaysWhereToSetOne) {
    apiBaseUrl = "https://127.0.0.1:1";
    // Marking the address as built in turns the same failure into the explanation below, with the
    // error's name kept in parentheses at the end.
    apiBaseUrlIsBuiltIn = true;
    makeWindow();
    control<QPushButton>("Filter")->click();
    EXPECT_EQ(messages.messages,
              QStringList{"No API address is set, and the built-in one, https://127.0.0.1:1, cannot "
                          "be reached.\n\n"
                          "Set the broadcaster's address in /home/user/.config/soramado/soramado.conf:\n"
                          "    api-base-url = https://HOST\n"
                          "or with the command\n"
                          "    soramado-cli config set api-base-url https://HOST\n"
                          "and search again.\n\n"
                          "(EIdSocketError)"});
    EXPECT_FALSE(state.CornersLoaded);
}

// Only a socket error or a connect timeout on a built-in address gets an explanation. A TLS
// connect failure or a read timeout does not, even on a built-in address.
TEST(FeedFailureMessage, OnlyAnUnreachableBuiltInAddressGetsMoreThanTheName) {
    struct Case {
        ErrorKind kind;
        bool builtIn;
        bool explained;
    };
    const Case cases[] = {
        {ErrorKind::IdSocketError, true, true},       {ErrorKind::IdConnectTimeout, true, true},
        {ErrorKind::IdSocketError, false, false},     {ErrorKind::IdConnectTimeout, false, false},
        {ErrorKind::IdOSSLConnectError, true, false}, {ErrorKind::IdReadTimeout, true, false},
    };
    for (const Case& c : cases) {
        // A default SystemEnvironment is enough, since only the address and its built-in flag are
        // set.
        SystemEnvironment system;
        system.apiBaseUrl = "https://127.0.0.1:8443";
        system.apiBaseUrlIsBuiltIn = c.builtIn;
        const FeedRequestError failure(c.kind, QStringLiteral("detail"));
        const QString shown = feedFailureMessage(failure, system);
        const QString name = QString::fromStdString(failure.kindName());
        SCOPED_TRACE(name.toStdString());
        if (c.explained) {
            EXPECT_TRUE(shown.startsWith("No API address is set")) << shown.toStdString();
            EXPECT_TRUE(shown.endsWith("(" + name + ")"));
        } else {
            // In every other case the message is the error kind's name alone.
            EXPECT_EQ(shown, name);
        }
    }
}
