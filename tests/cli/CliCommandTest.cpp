// The commands that only read: their exit codes, their plain and JSON output, and the
// subscriptions file, against a loopback catalogue.
#include "CliFixture.h"
#include "loopback/HttpAnswer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gmock/gmock.h>

namespace soramado::test {
namespace {

using ::testing::HasSubstr;

// Every test starts from three series: two with episodes, and one whose title holds double quotes
// and which has no episodes, used by the JSON search and empty-series cases.
class CliCommandTest : public CliFixture {
protected:
    void SetUp() override {
        CliFixture::SetUp();
        catalogue->setSeries({
            {"ラジオ英会話",
             "SITE1",
             "01",
             {episode("ラジオ英会話 第10回", "2026-12-14"), episode("ラジオ英会話 第9回", "2026-12-07")}},
            {"まいにち中国語", "SITE2", "01", {episode("まいにち中国語 第3回", "2026-12-11")}},
            {"Radio Quiz: \"Who?\"", "SITE3", "02", {}},
        });
    }

    // A parse error or a non-array result is recorded as a failure, and array() then gives an
    // empty array, so the caller's size check fails too.
    static QJsonArray parsed(const std::string& out) {
        QJsonParseError error{};
        const auto document = QJsonDocument::fromJson(QByteArray::fromStdString(out), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << out;
        EXPECT_TRUE(document.isArray()) << out;
        return document.array();
    }
};

struct ExitCase {
    const char* name;
    std::vector<std::string> args;
    int code;
    const char* errorText;  // "" when standard error is not looked at
};

TEST_F(CliCommandTest, ExitCodes) {
    // 0 is success, 1 a lookup that found nothing and 2 a usage error; EpisodesOfEmptySeries
    // expects 1 because the Quiz series has no episodes.
    const ExitCase cases[] = {
        {"Help", {"--help"}, 0, ""},
        {"SubcommandHelp", {"watch", "--help"}, 0, ""},
        {"Version", {"--version"}, 0, ""},
        {"NoCommand", {}, 2, "A subcommand is required"},
        {"UnknownCommand", {"frobnicate"}, 2, "unknown command frobnicate"},
        {"SearchWithoutKeyword", {"search"}, 2, "REGEX is required"},
        {"EmptyKeyword",
         {"search", ""},
         2,
         "soramado-cli: bad keyword \"\": an empty keyword would match every title\n"},
        {"BrokenKeyword",
         {"search", "("},
         2,
         "soramado-cli: bad keyword \"(\": missing closing parenthesis at offset 1\n"},
        {"SearchNothing", {"search", "ドイツ語"}, 1, "soramado-cli: no series title matches \"ドイツ語\"\n"},
        {"SearchFound", {"search", "英会話"}, 0, ""},
        {"EpisodesWithoutChoice", {"episodes"}, 2, "REGEX or --series"},
        {"EpisodesBoth", {"episodes", "英会話", "--series", "SITE1", "01"}, 2, "excludes"},
        {"EpisodesOfSeries", {"episodes", "--series", "SITE2", "01"}, 0, ""},
        {"EpisodesOfEmptySeries", {"episodes", "Quiz"}, 1, ""},
        {"EpisodesOfUnknownSeries", {"episodes", "--series", "NOPE", "01"}, 1, ""},
        {"JobsOutOfRange", {"watch", "--jobs", "0"}, 2, "--jobs"},
        {"UnsubscribeUnknown", {"unsubscribe", "never"}, 1, "not subscribed: never"},
        {"SubscribeBrokenKeyword",
         {"subscribe", "[a"},
         2,
         "soramado-cli: bad keyword \"[a\": missing terminating ] for character class at offset 2\n"},
        {"RecordUnknownId", {"record", "no-such-id"}, 1, "no episode with the id no-such-id"},
        {"EmptyHistory", {"history"}, 0, ""},
        {"HistoryFailedAndMissed", {"history", "--failed", "--missed"}, 2, "excludes"},
        {"RetryUnknownId", {"retry", "no-such-id"}, 1, "no episode with the id no-such-id in the library"},
        {"SkipUnknownId", {"skip", "no-such-id"}, 1, "no episode with the id no-such-id in the library"},
        {"WatchWithoutSubscriptions", {"watch"}, 0, "no subscriptions yet"},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult result = cli(c.args);
        EXPECT_EQ(result.code, c.code) << result.err;
        // errorText is matched as a substring, so "" accepts any standard error.
        EXPECT_THAT(result.err, HasSubstr(c.errorText));
    }
}

// The help at the top level and at each subcommand must list the exit codes, and the line for code
// 3 stands for the whole table.
TEST_F(CliCommandTest, HelpListsExitCodesOnEveryLevel) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"search", "--help"}, {"record", "--help"}, {"watch", "--help"}, {"history", "--help"}}) {
        const CliResult result = cli(args);
        EXPECT_THAT(result.out, HasSubstr("3  network or feed failure")) << args.front();
    }
    EXPECT_EQ(cli({"--version"}).out, "soramado-cli 0.1.0\n");
}

TEST_F(CliCommandTest, FeedFailuresSayWhatFailedWhereWithTheErrorNameAndCode3) {
    struct Case {
        const char* name;
        std::string apiBase;
        std::string message;
    };
    // A port that was just free: nothing listens there.
    std::string closed;
    {
        loopback::LoopbackServer probe([](const loopback::Request&, loopback::Connection&) {});
        // The probe server exists only inside this block, so its port is closed again before any
        // run connects to it.
        closed = "https://127.0.0.1:" + std::to_string(probe.port());
    }
    loopback::ServerOptions untrustedTls;
    untrustedTls.tls = catalogue->pki().untrustedServer();
    // Serves the certificate from untrustedServer; the expected message is the failed check of the
    // issuer.
    loopback::LoopbackServer untrusted([](const loopback::Request&, loopback::Connection&) {}, untrustedTls);
    loopback::ServerOptions trustedTls;
    trustedTls.tls = catalogue->pki().server();
    // This server and the next use the trusted certificate, so the connection succeeds and the
    // failure lies in the HTTP answer: a 500 page here, a 200 page that is not JSON below.
    loopback::LoopbackServer errorPage(
        [](const loopback::Request&, loopback::Connection& connection) {
            connection.write(loopback::httpAnswer(500, "<html><body>Internal Server Error</body></html>"));
        },
        trustedTls);
    loopback::LoopbackServer notJson(
        [](const loopback::Request&, loopback::Connection& connection) {
            connection.write(loopback::httpAnswer(200, "<html>maintenance</html>"));
        },
        trustedTls);
    // The path a search requests, which the HTTP and JSON failure messages name in full.
    const std::string newArrivals = "/radio-api/app/v1/web/ondemand/corners/new_arrivals";
    const Case cases[] = {
        {"NothingListening", closed, "cannot reach " + closed + ": connection refused [EIdSocketError]"},
        {"UntrustedCertificate", untrusted.baseUrl(),
         "no trusted TLS connection to " + untrusted.baseUrl() +
             " (SSL certificate problem: unable to get local issuer certificate); for a private certificate authority, name its "
             "certificate with soramado-cli config set ca-file FILE [EIdOSSLConnectError]"},
        {"ServerError", errorPage.baseUrl(),
         "the server answered 500 Internal Server Error for " + errorPage.baseUrl() + newArrivals +
             " [EIdHTTPProtocolError]"},
        {"PageInsteadOfJson", notJson.baseUrl(),
         "cannot read the feed " + notJson.baseUrl() + newArrivals +
             ": the feed is not valid JSON at byte 0: The JSON document has an improper structure: missing or "
             "superfluous commas, braces, missing keys, etc. [EJsonReaderException]"},
    };
    // Only apiBaseUrl changes between cases; each failure must exit with 3, write one line naming
    // the address and the error class in brackets, and print nothing to standard output.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = settings();
        s.apiBaseUrl = c.apiBase;
        const CliResult result = cliWith(s, {"search", "英会話"});
        EXPECT_EQ(result.code, 3);
        EXPECT_EQ(result.err, "soramado-cli: " + c.message + "\n");
        EXPECT_EQ(result.out, "");
    }
}

TEST_F(CliCommandTest, SearchPrintsOneLinePerSeries) {
    // One tab-separated line per matching series, in catalogue order: title, site id and corner
    // site id.
    EXPECT_EQ(cli({"search", "英会話|中国語"}).out, "ラジオ英会話\tSITE1\t01\nまいにち中国語\tSITE2\t01\n");
}

TEST_F(CliCommandTest, SearchJsonParsesBack) {
    // The keyword " matches only the title that holds a quote, so the JSON has to escape it and
    // still parse back to the same string.
    const QJsonArray rows = parsed(cli({"search", "\"", "--json"}).out);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject(),
              (QJsonObject{{"title", "Radio Quiz: \"Who?\""}, {"site_id", "SITE3"}, {"corner_site_id", "02"}}));
}

TEST_F(CliCommandTest, EpisodesListTheMatchingSeries) {
    const CliResult result = cli({"episodes", "英会話"});
    EXPECT_EQ(result.code, 0);
    const std::string id10 = "[radio]vod;ラジオ英会話 第10回;r1;2026-12-14T06:00:00+09:00_2026-12-14T06:00:06+09:00";
    const std::string id9 = "[radio]vod;ラジオ英会話 第9回;r1;2026-12-07T06:00:00+09:00_2026-12-07T06:00:06+09:00";
    const std::string url = catalogue->streamUrl("stream.m3u8");
    // Each line holds series title, episode title, air date, duration, id and stream URL; the air
    // span in each id, 06:00:00 to 06:00:06, is the six seconds shown as 0:00:06.
    EXPECT_EQ(result.out, "ラジオ英会話\tラジオ英会話 第10回\t2026-12-14 放送\t0:00:06\t" + id10 + "\t" + url + "\n" +
                              "ラジオ英会話\tラジオ英会話 第9回\t2026-12-07 放送\t0:00:06\t" + id9 + "\t" + url + "\n");
}

TEST_F(CliCommandTest, EpisodesJsonParsesBack) {
    // Besides the display strings, the JSON adds air_day and duration_seconds.
    const QJsonArray rows = parsed(cli({"episodes", "--series", "SITE2", "01", "--json"}).out);
    ASSERT_EQ(rows.size(), 1);
    const QString url = QString::fromStdString(catalogue->streamUrl("stream.m3u8"));
    EXPECT_EQ(rows[0].toObject(),
              (QJsonObject{{"series_title", "まいにち中国語"},
                           {"site_id", "SITE2"},
                           {"corner_site_id", "01"},
                           {"title", "まいにち中国語 第3回"},
                           {"air_date", "2026-12-11 放送"},
                           {"air_day", "2026-12-11"},
                           {"duration", "0:00:06"},
                           {"duration_seconds", 6},
                           {"episode_id",
                            "[radio]vod;まいにち中国語 第3回;r1;2026-12-11T06:00:00+09:00_2026-12-11T06:00:06+09:00"},
                           {"stream_url", url}}));
}

TEST_F(CliCommandTest, EpisodeWithoutContentsIdIsKnownByItsStreamUrl) {
    const std::string url = catalogue->streamUrl("other.m3u8");
    // The third field is empty, so the episode has no contents id and its id falls back to the
    // stream URL; air_day is empty and duration null.
    catalogue->setSeries({{"Jazz", "J", "01", {{"Jazz Night", "12月1日", "", url}}}});
    const QJsonArray rows = parsed(cli({"episodes", "Jazz", "--json"}).out);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject()["episode_id"].toString().toStdString(), url);
    EXPECT_EQ(rows[0].toObject()["air_day"].toString(), "");
    EXPECT_TRUE(rows[0].toObject()["duration"].isNull());
}

TEST_F(CliCommandTest, SubscriptionsAreKeptInTheKeywordFileFormat) {
    // One keyword per line in the order subscribed; subscribing again reports the keyword and does
    // not write it twice.
    EXPECT_EQ(cli({"subscribe", "英会話"}).code, 0);
    EXPECT_EQ(cli({"subscribe", "中国語$"}).code, 0);
    EXPECT_EQ(cli({"subscribe", "英会話"}).out, "already subscribed: 英会話\n");
    QFile file(subscriptionsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), "英会話\n中国語$\n");
    file.close();

    EXPECT_EQ(cli({"subscriptions"}).out, "英会話\n中国語$\n");
    EXPECT_EQ(parsed(cli({"subscriptions", "--json"}).out), (QJsonArray{"英会話", "中国語$"}));
    // Removes only the matching line and keeps the others.
    EXPECT_EQ(cli({"unsubscribe", "英会話"}).code, 0);
    EXPECT_EQ(cli({"subscriptions"}).out, "中国語$\n");
}

TEST_F(CliCommandTest, SubscriptionsThatAreNotUtf8StopTheWatchUntouched) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(subscriptionsPath()).path()));
    QFile file(subscriptionsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray shiftJis("\x89\x70\x89\xEF\x98\x62\n", 7);  // 英会話 in Shift-JIS
    file.write(shiftJis);
    file.close();

    // A file that does not decode as UTF-8 makes watch exit with 2 and name the line.
    const CliResult watch = cli({"watch"});
    EXPECT_EQ(watch.code, 2);
    EXPECT_EQ(watch.err,
              "soramado-cli: " + subscriptionsPath().toStdString() + " line 1: not UTF-8; save it as UTF-8\n");
    // subscribe refuses too, and the bytes are compared afterwards to show neither command changed
    // the file.
    EXPECT_EQ(cli({"subscribe", "x"}).code, 2);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), shiftJis);
}

TEST_F(CliCommandTest, ADamagedLibraryIsReportedByReadersAndSetAsideWholeByAWatchRun) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(libraryPath()).path()));
    const QByteArray notes = "this is no database, but somebody's notes\n";
    QFile file(libraryPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(notes);
    file.close();
    // The subscription gives the later watch run something to record into a new library.
    ASSERT_EQ(cli({"subscribe", "英会話"}).code, 0);

    const CliResult history = cli({"history"});
    // Readers exit with 4, name the library's path and leave its bytes as they were.
    EXPECT_EQ(history.code, 4);
    EXPECT_THAT(history.err, HasSubstr(libraryPath().toStdString()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), notes);
    file.close();

    // A run that records sets it aside under a name of its own, whole, and begins anew.
    const CliResult watch = cli({"watch", "--quiet"});
    EXPECT_EQ(watch.code, 0) << watch.err;
    EXPECT_THAT(watch.err, HasSubstr("soramado-cli: the library " + libraryPath().toStdString() + " was damaged ("));
    EXPECT_THAT(watch.err, HasSubstr("no backup could be used, so a new library was begun"));
    // Exactly one file matches the damaged-* pattern, and it holds the original bytes.
    const QStringList aside = QFileInfo(libraryPath()).dir().entryList({"library.sqlite3.damaged-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile setAside(QFileInfo(libraryPath()).dir().filePath(aside.front()));
    ASSERT_TRUE(setAside.open(QIODevice::ReadOnly));
    EXPECT_EQ(setAside.readAll(), notes);
    // After the watch run the new library can be read, so history succeeds.
    EXPECT_EQ(cli({"history"}).code, 0);
}

}  // namespace
}  // namespace soramado::test
