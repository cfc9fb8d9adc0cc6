#include "FeedServerFixture.h"

#include "feed/FeedRequestError.h"
#include "loopback/HttpAnswer.h"
#include "loopback/UniqueFd.h"

#include <QRegularExpression>
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <fstream>

namespace soramado::test {
namespace {

using loopback::Connection;
using loopback::httpAnswer;
using loopback::Request;

std::string kindOf(FeedClient& client, const std::string& url) {
    try {
        client.FetchFeedText(url);
    } catch (const FeedRequestError& error) {
        return error.kind();
    }
    return "no error";
}

// The record with its time taken out: "Sent: GET / ...".
QStringList withoutTimes(const QStringList& records) {
    static const QRegularExpression time(QStringLiteral("^(Sent|Recv) .*?\\d:\\d\\d:\\d\\d.*?: "));
    QStringList out;
    for (QString record : records) {
        const auto match = time.match(record);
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
    client->Disconnect();
    client->FetchFeedText(url("/b"));

    const QString host = QStringLiteral("Host: 127.0.0.1:%1<EOL>").arg(server->port());
    const QString fixed = QStringLiteral(
        "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8<EOL>"
        "User-Agent: Mozilla/3.0 (compatible; Indy Library)<EOL>");
    const QString answer = QStringLiteral("Recv: HTTP/1.1 200 OK<EOL>Set-Cookie: <redacted><EOL>Content-Length: 2<EOL><EOL>");
    EXPECT_EQ(withoutTimes(log.records),
              QStringList({QStringLiteral("Stat 接続しました。"), "Sent: GET /a HTTP/1.1<EOL>" + host + fixed + "<EOL>",
                           answer, "Recv: {}", QStringLiteral("Stat 接続解除されました。"),
                           QStringLiteral("Stat 接続しました。"),
                           "Sent: GET /b HTTP/1.1<EOL>" + host + fixed + "Cookie: <redacted><EOL><EOL>", answer,
                           "Recv: {}"}));
    EXPECT_FALSE(log.records.join(u'\n').contains("SECRET"));
    EXPECT_EQ(server->connectionCount(), 2u);
}

TEST_F(FeedConnectionTest, KeepsTheConnectionUntilDisconnectOrTheServerCloses) {
    server->setHandler([](const Request& request, Connection& c) {
        if (request.target == "/close")
            c.write(httpAnswer(200, "{}", {{"Connection", "close"}}));
        else
            c.write(httpAnswer(200, "{}"));
    });
    client->FetchFeedText(url("/keep"));
    client->FetchFeedText(url("/close"));
    EXPECT_EQ(server->connectionCount(), 1u);
    EXPECT_EQ(log.records.filter("Stat").size(), 2) << "closed after the server's close";
    client->FetchFeedText(url("/keep"));
    client->Disconnect();
    client->Disconnect();
    EXPECT_EQ(server->connectionCount(), 2u);
    EXPECT_EQ(log.records.filter("Stat"),
              QStringList({"Stat 接続しました。", "Stat 接続解除されました。", "Stat 接続しました。",
                           "Stat 接続解除されました。"}));
}

TEST_F(FeedConnectionTest, CertificateAndHostFailuresAreConnectErrors) {
    const auto untrusted = startServer([](const Request&, Connection&) {}, pki->untrustedServer());
    const auto otherHost = startServer([](const Request&, Connection&) {}, pki->otherHostServer());
    EXPECT_EQ(kindOf(*client, untrusted->baseUrl() + "/"), "EIdOSSLConnectError");
    EXPECT_EQ(kindOf(*client, otherHost->baseUrl() + "/"), "EIdOSSLConnectError");
    EXPECT_EQ(kindOf(*client, "https://localhost:" + std::to_string(otherHost->port()) + "/"), "EIdOSSLConnectError");
    EXPECT_TRUE(untrusted->requests().empty());
    EXPECT_TRUE(otherHost->requests().empty());

    FeedClient trustsNothingExtra(log, FeedClientSettings{});
    EXPECT_EQ(kindOf(trustsNothingExtra, url("/")), "EIdOSSLConnectError");
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(FeedConnectionTest, RefusedAndUnansweredConnections) {
    std::uint16_t closedPort = 0;
    {
        loopback::LoopbackServer gone([](const Request&, Connection&) {});
        closedPort = gone.port();
    }
    EXPECT_EQ(kindOf(*client, "https://127.0.0.1:" + std::to_string(closedPort) + "/"), "EIdSocketError");
    EXPECT_EQ(kindOf(*client, "https://host.invalid/"), "EIdSocketError");

    // A listener that never accepts: the handshake never starts.
    loopback::UniqueFd listener(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener.get(), 1), 0);
    ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length);
    EXPECT_EQ(kindOf(*client, "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/"),
              "EIdConnectTimeout");
    EXPECT_TRUE(log.records.filter("Stat").isEmpty()) << "no connection got as far as a request";
}

TEST_F(FeedConnectionTest, RefusesUrlsThatWouldChangeTheRequest) {
    const std::string origin = server->baseUrl();
    const std::pair<std::string, std::string> cases[] = {
        {"http://127.0.0.1:" + std::to_string(server->port()) + "/", "EIdUnknownProtocol"},
        {origin + "/a\r\nX-Injected: 1", "EIdURIException"},
        {origin + "/a b", "EIdURIException"},
        {"https://user:pw@127.0.0.1:" + std::to_string(server->port()) + "/", "EIdURIException"},
        {"https://127.0.0.1:99999/", "EIdURIException"},
        {"https:///feed", "EIdURIException"},
        {"no url", "EIdURIException"},
    };
    for (const auto& [url, kind] : cases) EXPECT_EQ(kindOf(*client, url), kind) << url;
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(FeedConnectionTest, UnreadableExtraRootsFileIsReported) {
    const std::string bad = directory->filePath("not-a-certificate.pem").toStdString();
    std::ofstream(bad) << "not PEM";
    FeedClientSettings settings = shortSettings();
    settings.extraCaFile = bad;
    FeedClient misconfigured(log, settings);
    EXPECT_EQ(kindOf(misconfigured, url("/")), "EIdOSSLLoadingRootCertError");
}

}  // namespace
}  // namespace soramado::test
