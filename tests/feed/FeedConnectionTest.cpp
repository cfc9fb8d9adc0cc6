/*
 * Checks the connection side of FeedClient. This covers the log records it writes, when
 * connections are opened and closed, and which failures map to which FeedRequestError kinds. It
 * also covers how extra root files and cookie floods are handled. Log records are compared after
 * withoutTimes strips their timestamps. Several tests assert that Cookie and Set-Cookie values
 * never appear in the log, even when a head is written in pieces. The server's request list and
 * connection count show whether a request reached the server at all.
 */
#include "FeedServerFixture.h"
#include "common/UniqueFd.h"
#include "feed/FeedRequestError.h"
#include "loopback/HttpAnswer.h"

#include <QRegularExpression>
#include <arpa/inet.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <future>

namespace soramado::test {
namespace {

using loopback::Connection;
using loopback::httpAnswer;
using loopback::Request;

// Takes the client as an argument, so tests can also run clients built with their own settings.
std::string kindOf(FeedClient& client, const std::string& url) {
    try {
        client.FetchFeedText(url);
    } catch (const FeedRequestError& error) {
        return error.kindName();
    }
    return "no error";
}

// The record with its time taken out: "Sent: GET / ...".
QStringList withoutTimes(const QStringList& records) {
    // The lazy matches stop at the first h:mm:ss time and at the first ": " after it, so a ": "
    // later in the record stays. Records that do not start with Sent or Recv pass through
    // unchanged.
    static const QRegularExpression time(QStringLiteral("^(Sent|Recv) .*?\\d:\\d\\d:\\d\\d.*?: "));
    QStringList out;
    for (QString record : records) {
        const auto match = time.match(record);
        // Replaces the matched prefix with just the Sent or Recv word followed by ": ".
        if (match.hasMatch()) record.replace(0, match.capturedLength(), match.captured(1) + QStringLiteral(": "));
        out.append(record);
    }
    return out;
}

class FeedConnectionTest : public FeedServerFixture {};

TEST_F(FeedConnectionTest, LogsTwoFetchesOnTwoConnectionsWithCookiesRedacted) {
    server->setHandler([](const Request&, Connection& c) {
        c.write(httpAnswer(200, "{}", {{"Set-Cookie", "session=SECRET; Path=/"}}));
    });
    client->FetchFeedText(url("/a"));
    // Disconnect between the fetches forces a second connection, and the second request carries
    // the cookie set by the first answer.
    client->Disconnect();
    client->FetchFeedText(url("/b"));

    const QString host = QStringLiteral("Host: 127.0.0.1:%1<EOL>").arg(server->port());
    const QString fixed = QStringLiteral(
        "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8<EOL>"
        "User-Agent: Mozilla/3.0 (compatible; Indy Library)<EOL>");
    // Both answers are logged the same way, with the Set-Cookie value replaced by <redacted>; the
    // head and the body are separate records.
    const QString answer =
        QStringLiteral("Recv: HTTP/1.1 200 OK<EOL>Set-Cookie: <redacted><EOL>Content-Length: 2<EOL><EOL>");
    // Each fetch logs a connect status, the sent head, the received head and the received body. A
    // disconnect status appears only where Disconnect was called.
    EXPECT_EQ(withoutTimes(log.records),
              QStringList(
                  {QStringLiteral("Stat 接続しました。"), "Sent: GET /a HTTP/1.1<EOL>" + host + fixed + "<EOL>", answer,
                   "Recv: {}", QStringLiteral("Stat 接続解除されました。"), QStringLiteral("Stat 接続しました。"),
                   "Sent: GET /b HTTP/1.1<EOL>" + host + fixed + "Cookie: <redacted><EOL><EOL>", answer, "Recv: {}"}));
    // Checks the raw records too, timestamps included.
    EXPECT_FALSE(log.records.join(u'\n').contains("SECRET"));
    EXPECT_EQ(server->connectionCount(), 2u);
}

TEST_F(FeedConnectionTest, KeepsTheConnectionUntilDisconnectOrTheServerCloses) {
    server->setHandler([](const Request& request, Connection& c) {
        if (request.target == "/close") c.write(httpAnswer(200, "{}", {{"Connection", "close"}}));
        else c.write(httpAnswer(200, "{}"));
    });
    client->FetchFeedText(url("/keep"));
    client->FetchFeedText(url("/close"));
    // The second request reused the first connection.
    EXPECT_EQ(server->connectionCount(), 1u);
    // The two Stat records are the connect and the disconnect that follows the server's
    // Connection: close.
    EXPECT_EQ(log.records.filter("Stat").size(), 2) << "closed after the server's close";
    client->FetchFeedText(url("/keep"));
    client->Disconnect();
    // A second Disconnect with no open connection must add no record.
    client->Disconnect();
    EXPECT_EQ(server->connectionCount(), 2u);
    EXPECT_EQ(log.records.filter("Stat"), QStringList({"Stat 接続しました。", "Stat 接続解除されました。",
                                                       "Stat 接続しました。", "Stat 接続解除されました。"}));
}

TEST_F(FeedConnectionTest, CertificateAndHostFailuresAreConnectErrors) {
    // Each server presents a certificate the client must refuse: one from an untrusted issuer and
    // one made for another host.
    const auto untrusted = startServer([](const Request&, Connection&) {}, pki->untrustedServer());
    const auto otherHost = startServer([](const Request&, Connection&) {}, pki->otherHostServer());
    EXPECT_EQ(kindOf(*client, untrusted->baseUrl() + "/"), "EIdOSSLConnectError");
    EXPECT_EQ(kindOf(*client, otherHost->baseUrl() + "/"), "EIdOSSLConnectError");
    // Naming the server localhost does not help; the other-host certificate still fails.
    EXPECT_EQ(kindOf(*client, "https://localhost:" + std::to_string(otherHost->port()) + "/"), "EIdOSSLConnectError");
    // Both failures happen in the handshake, so neither server ever sees a request.
    EXPECT_TRUE(untrusted->requests().empty());
    EXPECT_TRUE(otherHost->requests().empty());

    // Default settings carry no extra CA file, so the fixture server's certificate fails for this
    // client.
    FeedClient trustsNothingExtra(log, FeedClientSettings{});
    EXPECT_EQ(kindOf(trustsNothingExtra, url("/")), "EIdOSSLConnectError");
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(FeedConnectionTest, RefusedAndUnansweredConnections) {
    std::uint16_t closedPort = 0;
    {
        loopback::LoopbackServer gone([](const Request&, Connection&) {});
        // The server is destroyed at the end of the block, leaving a port that nobody listens on.
        closedPort = gone.port();
    }
    EXPECT_EQ(kindOf(*client, "https://127.0.0.1:" + std::to_string(closedPort) + "/"), "EIdSocketError");
    // The .invalid name never resolves, and a failed lookup is also reported as EIdSocketError.
    EXPECT_EQ(kindOf(*client, "https://host.invalid/"), "EIdSocketError");

    // A listener that never accepts: the handshake never starts.
    UniqueFd listener(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0 in the address lets the kernel choose the port, and getsockname then reads it back.
    ASSERT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener.get(), 1), 0);
    ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length);
    EXPECT_EQ(kindOf(*client, "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/"),
              "EIdConnectTimeout");
    EXPECT_TRUE(log.records.filter("Stat").isEmpty()) << "no connection got as far as a request";
}

TEST_F(FeedConnectionTest, RefusesUrlsThatWouldChangeTheRequest) {
    const std::string origin = server->baseUrl();
    // Each URL would change what is sent or where it goes: plain http, a CRLF or space in the
    // path, user info, a port outside 1 to 65535, an empty host, or no URL at all.
    const std::pair<std::string, std::string> cases[] = {
        {"http://127.0.0.1:" + std::to_string(server->port()) + "/", "EIdUnknownProtocol"},
        {origin + "/a\r\nX-Injected: 1", "EIdURIException"},
        {origin + "/a b", "EIdURIException"},
        {"https://user:pw@127.0.0.1:" + std::to_string(server->port()) + "/", "EIdURIException"},
        {"https://127.0.0.1:99999/", "EIdURIException"},
        {"https://127.0.0.1:0/", "EIdURIException"},
        {"https:///feed", "EIdURIException"},
        {"no url", "EIdURIException"},
    };
    for (const auto& [url, kind] : cases) EXPECT_EQ(kindOf(*client, url), kind) << url;
    // Every one is refused before any request reaches the server.
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(FeedConnectionTest, UnreadableExtraRootsFileIsReported) {
    const std::string bad = directory->filePath("not-a-certificate.pem").toStdString();
    // A readable file that holds no PEM certificate.
    std::ofstream(bad) << "not PEM";
    FeedClientSettings settings = shortSettings();
    settings.extraCaFile = bad;
    // Construction succeeds, and the bad file is reported by the first fetch.
    FeedClient misconfigured(log, settings);
    EXPECT_EQ(kindOf(misconfigured, url("/")), "EIdOSSLLoadingRootCertError");
}

TEST_F(FeedConnectionTest, ExtraRootsThatAreNoRegularFileAreRefusedWithoutWaiting) {
    const std::string fifo = directory->filePath("roots.fifo").toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = directory->filePath("roots.d").toStdString();
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    for (const std::string& path : {fifo, folder}) {
        SCOPED_TRACE(path);
        FeedClientSettings settings = shortSettings();
        settings.extraCaFile = path;
        FeedClient misconfigured(log, settings);
        // The fetch runs on another thread, so a hang on the FIFO shows up after 10 s instead of
        // blocking the whole test.
        auto fetch = std::async(std::launch::async, [&] { return kindOf(misconfigured, url("/")); });
        if (fetch.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Opening a FIFO for reading waits for a writer: be that writer, so the fetch ends.
            ADD_FAILURE() << "the fetch waited on the file";
            if (const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); writer >= 0) ::close(writer);
            fetch.wait();
            continue;
        }
        EXPECT_EQ(fetch.get(), "EIdOSSLLoadingRootCertError");
    }
    EXPECT_TRUE(server->requests().empty());
}

// Cookie and Set-Cookie values from the records, whatever was cut where: any run of the
// letter the test's values are made of.
bool showsCookieValue(const QStringList& records, char letter) {
    // Eight of the letter in a row count as a leak. Each test's cookie values repeat their one
    // letter far longer than that.
    return records.join(u'\n').contains(QString(8, QLatin1Char(letter)));
}

TEST_F(FeedConnectionTest, CookieFloodLeavesLaterFetchesWorkingAndTheLogClean) {
    // A session cookie, then 40 cookies of nearly 4 KB each: 160 KB, more than any server
    // takes in one request head.
    server->setHandler([](const Request& request, Connection& c) {
        loopback::HeaderList cookies;
        if (request.target == "/login")
            cookies.emplace_back("Set-Cookie", "session=" + std::string(16, 's') + "; Path=/");
        // Each flood batch sets 10 cookies named "f", then the batch letter, then the index, each
        // with a 3900-byte value; four batches make 40.
        if (request.target.starts_with("/flood/"))
            for (int i = 0; i < 10; ++i)
                cookies.emplace_back("Set-Cookie", "f" + request.target.substr(7) + std::to_string(i) + "=" +
                                                       std::string(3900, 'v') + "; Path=/");
        c.write(httpAnswer(200, "{}", cookies));
    });
    client->FetchFeedText(url("/login"));
    for (const char* batch : {"/flood/a", "/flood/b", "/flood/c", "/flood/d"}) client->FetchFeedText(url(batch));
    EXPECT_EQ(client->FetchFeedText(url("/feed")).view(), "{}");

    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 6u);
    // "session=" plus 16 bytes is 24. Each "; faN=" plus 3900 bytes is 3906, so two flood cookies
    // bring the total to 7836 and a third to 11742, past 8000.
    const std::string cookie = requests.back().header("Cookie").value_or("");
    // The oldest come first: the session and two flood cookies fit in 8000 bytes, a third
    // would not.
    EXPECT_EQ(cookie, "session=" + std::string(16, 's') + "; fa0=" + std::string(3900, 'v') +
                          "; fa1=" + std::string(3900, 'v'));
    EXPECT_FALSE(showsCookieValue(log.records, 's'));
    EXPECT_FALSE(showsCookieValue(log.records, 'v'));
}

TEST_F(FeedConnectionTest, CookiesStayRedactedInARequestHeadSentInPieces) {
    // libcurl writes a head over 64 KiB in several pieces; here the long query comes before
    // the Cookie line, which therefore starts in a later piece.
    server->setHandler([](const Request& request, Connection& c) {
        if (request.target == "/login")
            c.write(httpAnswer(200, "{}", {{"Set-Cookie", "session=" + std::string(3000, 'k') + "; Path=/"}}));
        else c.write(httpAnswer(200, "{}"));
    });
    client->FetchFeedText(url("/login"));
    client->Disconnect();  // on a kept connection libcurl would try the refused request twice
    // The 64 KiB mark falls 1500 bytes into the cookie's value.
    const std::string before = "GET /feed?q= HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server->port()) +
                               "\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
                               "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\nCookie: session=";
    // The query adds 65536 − 1500 − before.size() bytes, so the head up to the cookie's value
    // totals 64034 bytes.
    const std::string longQuery = "/feed?q=" + std::string(64 * 1024 - 1500 - before.size(), 'q');
    // The result is ignored; only the log records matter here.
    kindOf(*client, url(longQuery));  // the loopback server refuses a head that large

    const QStringList sent = log.records.filter(QRegularExpression(QStringLiteral("^Sent ")));
    // One Sent record for the login request and one for the long request.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent[1].contains(QString::fromStdString(longQuery))) << "one record for the whole head";
    EXPECT_TRUE(sent[1].endsWith(QStringLiteral("Cookie: <redacted><EOL><EOL>")));
    EXPECT_FALSE(showsCookieValue(log.records, 'k'));
}

TEST_F(FeedConnectionTest, ControlBytesFromTheServerAreLoggedEscaped) {
    server->setHandler([](const Request&, Connection& c) {
        // The body and the X-Note header carry terminal escape bytes and a two-byte C1 control,
        // which the log must not pass through raw.
        c.write(httpAnswer(200,
                           "{\"t\":\"\x1B]0;owned\x07\x1B[2J\xC2\x9B"
                           "31m\"}",
                           {{"X-Note", "a\x1B[5mb"}}));
    });
    // U+009B, the one-character CSI, is C2 9B in UTF-8: each byte is logged as a character.
    EXPECT_EQ(client->FetchFeedText(url("/feed")).view(),
              "{\"t\":\"\x1B]0;owned\x07\x1B[2J\xC2\x9B"
              "31m\"}");
    // The two Recv records are the head and the body.
    const QStringList received = withoutTimes(log.records).filter(QRegularExpression(QStringLiteral("^Recv: ")));
    ASSERT_EQ(received.size(), 2);
    EXPECT_TRUE(received[0].contains(QStringLiteral("X-Note: a<0x1B>[5mb<EOL>"))) << received[0].toStdString();
    // C2 is printable Latin-1 and is kept as Â, while 9B falls in the C1 range and is escaped.
    EXPECT_EQ(received[1], QStringLiteral("Recv: {\"t\":\"<0x1B>]0;owned<0x07><0x1B>[2J\u00C2<0x9B>31m\"}"));
    // No record may hold any C0 control, DEL or C1 character, whatever the escaping produced.
    for (const QString& record : log.records)
        for (const QChar c : record)
            EXPECT_FALSE(c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F)) << record.toStdString();
}

}  // namespace
}  // namespace soramado::test
