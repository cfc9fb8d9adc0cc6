/*
 * Runs FeedClient::FetchFeedText against the fixture's loopback HTTPS server and checks both what
 * goes on the wire and what comes back. The request tests pin the exact head: request line, Host,
 * Accept and User-Agent, then Cookie last. They also require TLS 1.2, no ALPN, and a server name
 * only for host names. Two parameterised suites then feed scripted answers. In the first, the
 * final answer's body must come back as text and no redirect may be followed. In the second, the
 * fetch must fail with a named FeedRequestError kind within the fixture's total timeout. A body
 * that is not UTF-8 must surface as an AppError, not as a request failure.
 */
#include "FeedServerFixture.h"
#include "common/TextDecoding.h"
#include "feed/FeedRequestError.h"
#include "loopback/HttpAnswer.h"

#include <gmock/gmock.h>

namespace soramado::test {
namespace {

using loopback::chunked;
using loopback::Connection;
using loopback::httpAnswer;
using loopback::httpAnswerHead;
using loopback::Request;
using namespace std::chrono_literals;

// Returns the kind name of the FeedRequestError thrown by the fetch, or "no error". Any other
// exception passes through to the test.
std::string kindOf(const std::function<void()>& fetch) {
    try {
        fetch();
    } catch (const FeedRequestError& error) {
        return error.kindName();
    }
    return "no error";
}

class FeedClientTest : public FeedServerFixture {};

TEST_F(FeedClientTest, SendsExactlyTheThreeHeadersWithNonAsciiAsQuestionMarks) {
    // Each non-ASCII character in the path is sent as question marks. The kanji give two, and the
    // three before site_id are two for the emoji plus the query separator. The "%41" is passed on
    // undecoded.
    EXPECT_EQ(client->FetchFeedText(url("/radio-api/番組/😀?site_id=A&x=%41")).view(), "{}");
    // Upper-case host and no path: the Host header keeps the case as given and the path becomes
    // "/", while the server name sent in the handshake is lower-cased.
    EXPECT_EQ(client->FetchFeedText("https://LocalHost:" + std::to_string(server->port())).view(), "{}");

    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 2u);
    // Accept and User-Agent follow Host in this order, and nothing else follows them.
    const std::string headers =
        "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
        "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n\r\n";
    EXPECT_EQ(requests[0].rawHead, "GET /radio-api/" + std::string(2, '?') + "/" + std::string(3, '?') +
                                       "site_id=A&x=%41 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server->port()) +
                                       "\r\n" + headers);
    EXPECT_EQ(requests[1].rawHead,
              "GET / HTTP/1.1\r\nHost: LocalHost:" + std::to_string(server->port()) + "\r\n" + headers);
    for (const auto& request : requests) {
        EXPECT_EQ(request.tlsVersion, "TLSv1.2");
        EXPECT_EQ(request.alpn, "") << "no ALPN offered, so no way to HTTP/2";
    }
    EXPECT_EQ(requests[0].serverName, "") << "no SNI for an IP address";
    EXPECT_EQ(requests[1].serverName, "localhost");
}

TEST_F(FeedClientTest, SendsCookiesBackLastAndKeepsThemAcrossDisconnect) {
    // The login answer sets a root cookie, one scoped to /radio-api, and one that expires on
    // arrival through Max-Age=0; the last must never be sent back.
    server->setHandler([](const Request& request, Connection& c) {
        if (request.target == "/login")
            c.write(httpAnswer(200, "{}",
                               {{"Set-Cookie", "session=abc; Path=/; HttpOnly"},
                                {"Set-Cookie", "pref=deep; Path=/radio-api"},
                                {"Set-Cookie", "gone=1; Max-Age=0"}}));
        else c.write(httpAnswer(200, "{}"));
    });
    client->FetchFeedText(url("/login"));
    // Disconnect drops the connection but not the cookie store.
    client->Disconnect();
    client->FetchFeedText(url("/radio-api/feed"));
    client->FetchFeedText(url("/other"));

    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 3u);
    // For /radio-api/feed both live cookies match. pref, with the longer path, comes before
    // session, and Cookie is the last header line.
    EXPECT_THAT(requests[1].rawHead,
                ::testing::EndsWith("(compatible; Indy Library)\r\nCookie: pref=deep; session=abc\r\n\r\n"));
    // /other matches only the root-path cookie, and the expired cookie never appears.
    EXPECT_EQ(requests[2].header("Cookie"), "session=abc");
}

// One scripted answer: a name used as the test name, a function that writes to the accepted
// connection, and the text FetchFeedText must return.
struct AnswerCase {
    const char* name;
    std::function<void(Connection&)> answer;
    std::string expected;
};

// Prints only the name, so gtest's failure output never has to print the std::function.
void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

class AnswerHandlingTest : public FeedServerFixture, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerHandlingTest, DeliversTheFinalAnswersBodyAsText) {
    const auto answer = GetParam().answer;
    server->setHandler([answer](const Request&, Connection& c) { answer(c); });
    EXPECT_EQ(client->FetchFeedText(url("/feed")).view(), GetParam().expected);
    // Statuses other than 2xx do not throw, and a Location header is never followed, so each
    // answer costs exactly one request.
    EXPECT_EQ(server->requests().size(), 1u) << "no second request, no redirect followed";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerHandlingTest,
    ::testing::Values(
        AnswerCase{"NotFoundHtml",
                   [](Connection& c) {
                       // A 404 with HTML still returns its body, with the CRLFs removed.
                       c.write(httpAnswer(404, "<html>\r\n <body>Not found</body>\r\n</html>\r\n",
                                          {{"Content-Type", "text/html"}}));
                   },
                   "<html> <body>Not found</body></html>"},
        AnswerCase{"ServerErrorJson", [](Connection& c) { c.write(httpAnswer(500, "{\"error\":1}")); },
                   "{\"error\":1}"},
        AnswerCase{"RedirectBodyInTime",
                   [](Connection& c) {
                       // The head announces seven bytes and sends them after a pause short enough
                       // that the client still waits for them; the result is "moved" without its
                       // CRLF.
                       c.write(httpAnswerHead(302, {{"Location", "/elsewhere"}, {"Content-Length", "7"}}));
                       c.pause(100ms);
                       c.write("moved\r\n");
                   },
                   "moved"},
        AnswerCase{"RedirectBodyTooLate",
                   [](Connection& c) {
                       // The same body arrives after 2.5 s, longer than the client waits for a
                       // redirect's body, so the result is empty text rather than a timeout error.
                       c.write(httpAnswerHead(302, {{"Location", "/elsewhere"}, {"Content-Length", "7"}}));
                       c.pause(2500ms);
                       c.write("moved\r\n");
                   },
                   ""},
        AnswerCase{"RedirectWithoutBody",
                   [](Connection& c) {
                       // A redirect with an empty body gives empty text.
                       c.write(httpAnswer(301, "", {{"Location", "/elsewhere"}}));
                   },
                   ""},
        AnswerCase{"NoContent", [](Connection& c) { c.write(httpAnswerHead(204, {})); }, ""},
        AnswerCase{"NotModified",
                   [](Connection& c) {
                       // 204 and 304 answers carry no body, so the head alone must end the fetch.
                       c.write(httpAnswerHead(304, {{"ETag", "\"1\""}}));
                   },
                   ""},
        AnswerCase{"EmptyBody", [](Connection& c) { c.write(httpAnswer(200, "")); }, ""},
        // The fixture's limit is 4096 bytes: a body of exactly that is whole.
        AnswerCase{"AnnouncedBodyOfTheLimit", [](Connection& c) { c.write(httpAnswer(200, std::string(4096, 'x'))); },
                   std::string(4096, 'x')},
        AnswerCase{"ChunkedBodyOfTheLimit",
                   [](Connection& c) {
                       // Chunks of 4000 and 96 bytes make exactly 4096, which equals the limit and
                       // is still accepted.
                       c.write(httpAnswerHead(200, {{"Transfer-Encoding", "chunked"}}));
                       c.write(chunked({std::string(4000, 'x'), std::string(96, 'x')}));
                   },
                   std::string(4096, 'x')},
        AnswerCase{"Chunked",
                   [](Connection& c) {
                       c.write(httpAnswerHead(200, {{"Transfer-Encoding", "chunked"}}));
                       // The chunk boundaries fall inside the JSON, and one chunk carries a CRLF;
                       // the CRLF is removed from the joined body.
                       c.write(chunked({"{\"a\":", "\r\n1", "}\n"}));
                   },
                   "{\"a\":1}"},
        AnswerCase{"InterimAnswersPassedOver",
                   [](Connection& c) {
                       // The 100 and 103 heads are skipped, and the 200 that follows is the answer
                       // used.
                       c.write("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n");
                       c.write(httpAnswer(200, "final"));
                   },
                   "final"},
        AnswerCase{"EndsWhenServerCloses",
                   [](Connection& c) {
                       // With no length and no chunking, the body runs until the server closes. A
                       // clean close() ends it as complete, unlike drop() in the failure cases.
                       c.write(httpAnswerHead(200, {{"Connection", "close"}}));
                       c.write("all of\r\nit");
                       c.close();
                   },
                   "all ofit"},
        AnswerCase{"ByteOrderMarkPassedOver",
                   [](Connection& c) { c.write(httpAnswer(200, "\xEF\xBB\xBF{\"t\":\"\xE3\x81\x82\"}")); },
                   "{\"t\":\"\xE3\x81\x82\"}"}),
    [](const auto& test) { return std::string(test.param.name); });

// A 200 whose body is not UTF-8 must throw an AppError of kind EEncodingError. The
// FeedRequestError handler comes first, so a request failure cannot be taken for the decoding
// error.
TEST_F(FeedClientTest, InvalidUtf8BodyFailsDecodingWithTheMessage) {
    server->setHandler([](const Request&, Connection& c) { c.write(httpAnswer(200, "\x93\xFA\x96\x7B")); });
    try {
        client->FetchFeedText(url("/sjis"));
        FAIL() << "no error";
    } catch (const FeedRequestError&) {
        FAIL() << "a decoding failure is no request failure";
    } catch (const AppError& error) {
        EXPECT_EQ(error.kindName(), "EEncodingError");
        EXPECT_EQ(error.message(), text::invalidUtf8Message());
    }
}

// One scripted failure: its name, the server's behaviour, and the FeedRequestError kind name
// expected from the fetch.
struct FailureCase {
    const char* name;
    std::function<void(Connection&)> answer;
    std::string expectedKind;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class ServerFailureTest : public FeedServerFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ServerFailureTest, FailsWithTheErrorsNameWithinTheDeadline) {
    const auto answer = GetParam().answer;
    server->setHandler([answer](const Request&, Connection& c) { answer(c); });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(kindOf([&] { client->FetchFeedText(url("/feed")); }), GetParam().expectedKind);
    // The failure must come within the total timeout plus 2 s of slack, so no case may hang past
    // the deadline.
    EXPECT_LT(std::chrono::steady_clock::now() - start, shortSettings().totalTimeout + 2s);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ServerFailureTest,
    ::testing::Values(
        FailureCase{"ClosedBeforeStatusLine", [](Connection& c) { c.close(); }, "EIdConnClosedGracefully"},
        FailureCase{"ClosedWithinHeaders",
                    [](Connection& c) {
                        // The head stops before its blank line, so this counts as a close, not as
                        // a protocol error.
                        c.write("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n");
                        c.close();
                    },
                    "EIdConnClosedGracefully"},
        FailureCase{"ClosedMidBody",
                    [](Connection& c) {
                        c.write(httpAnswerHead(200, {{"Content-Length", "100"}}));
                        // Eleven of the announced 100 bytes arrive, leaving 89 missing when the
                        // connection closes.
                        c.write("{\"partial\":");
                        c.close();
                    },
                    "EIdConnClosedGracefully"},
        FailureCase{"DroppedMidBodyWithoutCloseNotify",
                    [](Connection& c) {
                        c.write(httpAnswerHead(200, {{"Content-Length", "100"}}));
                        c.write("{\"partial\":");
                        // drop() cuts the connection without a TLS close_notify, and the kind is
                        // the same as for a clean close.
                        c.drop();
                    },
                    "EIdConnClosedGracefully"},
        FailureCase{"ResetMidBody",
                    [](Connection& c) {
                        c.write(httpAnswerHead(200, {{"Content-Length", "100"}}));
                        c.write("{\"partial\":");
                        // The pause lets the partial body reach the client before abort() resets
                        // the connection, which must read as EIdSocketError rather than as a
                        // close.
                        c.pause(50ms);
                        c.abort();
                    },
                    "EIdSocketError"},
        FailureCase{"SilentServer", [](Connection& c) { c.pause(3000ms); }, "EIdReadTimeout"},
        FailureCase{"SilentMidBody",
                    [](Connection& c) {
                        c.write(httpAnswerHead(200, {{"Content-Length", "100"}}));
                        c.write("{\"partial\":");
                        // Silence after part of the body lasts longer than the fixture's read
                        // timeout.
                        c.pause(3000ms);
                    },
                    "EIdReadTimeout"},
        FailureCase{"AnnouncedBodyTooLarge", [](Connection& c) { c.write(httpAnswer(200, std::string(5000, 'x'))); },
                    "EIdResponseTooLarge"},
        FailureCase{"AnnouncedBodyOneByteOver", [](Connection& c) { c.write(httpAnswer(200, std::string(4097, 'x'))); },
                    "EIdResponseTooLarge"},
        FailureCase{"ChunkedBodyOneByteOver",
                    [](Connection& c) {
                        c.write(httpAnswerHead(200, {{"Transfer-Encoding", "chunked"}}));
                        // There is no Content-Length here, so the limit must be enforced on the
                        // bytes received: 4096 plus one.
                        c.write(chunked({std::string(4096, 'x'), "x"}));
                    },
                    "EIdResponseTooLarge"},
        FailureCase{"ChunkedBodyTooLarge",
                    [](Connection& c) {
                        c.write(httpAnswerHead(200, {{"Transfer-Encoding", "chunked"}}));
                        const std::string part(1000, 'x');
                        // Five chunks of 1000 bytes make 5000, crossing 4096 during the fifth
                        // chunk.
                        c.write(chunked({part, part, part, part, part}));
                    },
                    "EIdResponseTooLarge"},
        // Never silent for a whole second, yet each takes far longer than the 2.5 s deadline.
        FailureCase{"BodyTrickled",
                    [](Connection& c) {
                        c.write(httpAnswerHead(200, {{"Content-Length", "40"}}));
                        // Each pause is shorter than the read timeout, so only the total deadline
                        // can end this fetch, and it is still reported as EIdReadTimeout.
                        c.trickle(std::string(40, 'x'), 300ms);
                    },
                    "EIdReadTimeout"},
        FailureCase{"HeadTrickled", [](Connection& c) { c.trickle(httpAnswer(200, "{}"), 300ms); }, "EIdReadTimeout"},
        FailureCase{"ProcessingForLongerThanTheDeadline",
                    [](Connection& c) {
                        // Up to 40 interim 102 heads, 300 ms apart, keep the line busy for about
                        // 12 s. The loop stops early once a write fails after the client has gone.
                        for (int i = 0; i < 40 && c.write("HTTP/1.1 102 Processing\r\n\r\n"); ++i) c.pause(300ms);
                        c.write(httpAnswer(200, "{}"));
                    },
                    "EIdReadTimeout"},
        // Without a length the body ends with the connection, and only a close_notify tells
        // that end from a cut made on the way.
        FailureCase{"UnframedBodyDroppedWithoutCloseNotify",
                    [](Connection& c) {
                        c.write(httpAnswerHead(200, {{"Connection", "close"}}));
                        // The JSON is cut mid-array, and without close_notify it must not be
                        // returned as a complete body.
                        c.write(R"({"corners":[{"title":"cut here"})");
                        c.drop();
                    },
                    "EIdConnClosedGracefully"},
        FailureCase{"HeaderLineOverTheClientsLimit",
                    [](Connection& c) {
                        // A single header line of 120 KiB.
                        c.write(httpAnswer(200, "{}", {{"X-Big", std::string(120 * 1024, 'h')}}));
                    },
                    "EIdHTTPProtocolError"},
        FailureCase{"HeadOverTheLimit",
                    [](Connection& c) {
                        loopback::HeaderList headers;
                        for (int i = 0; i < 40; ++i)
                            headers.emplace_back("X-Part-" + std::to_string(i), std::string(10000, 'h'));
                        // Each line is far shorter than in the previous case, but together the 40
                        // lines of 10000 bytes make about 400 KB of head.
                        c.write(httpAnswer(200, "{}", headers));
                    },
                    "EIdHTTPProtocolError"},
        FailureCase{"GarbledStatusLine",
                    [](Connection& c) { c.write("HTTX/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}"); },
                    "EIdHTTPProtocolError"},
        FailureCase{"StatusCodeNotANumber",
                    [](Connection& c) { c.write("HTTP/1.1 2x0 OK\r\nContent-Length: 2\r\n\r\n{}"); },
                    "EIdHTTPProtocolError"},
        FailureCase{"Http09AnswerWithoutHead",
                    [](Connection& c) {
                        // Raw JSON with no status line, followed by a close: an HTTP/0.9-style
                        // answer is refused rather than returned as a body.
                        c.write(R"({"corners":[]})");
                        c.close();
                    },
                    "EIdHTTPProtocolError"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace soramado::test
