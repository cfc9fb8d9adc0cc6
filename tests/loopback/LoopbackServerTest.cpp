/*
 * Tests the loopback HTTP server and its directory handler. resolveInside must map a request
 * target to a file under the root, or refuse it. A server built with serveDirectory must answer
 * several requests sent over one connection, giving 404 for refused targets and still recording
 * them. It must also drop a connection whose request head is too large. Requests are sent as raw
 * bytes, because most of them are ones a normal client would not produce.
 */
#include "RawClient.h"
#include "loopback/HttpAnswer.h"
#include "loopback/LoopbackServer.h"
#include "loopback/ServeDirectory.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace soramado::loopback {
namespace {

// secret.txt sits beside the root, outside it, and link.txt inside the root points to it. Reaching
// that file by any path shows an escape.
class ServeDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        base_ = std::filesystem::path(dir_.path().toStdString());
        root_ = base_ / "root";
        std::filesystem::create_directories(root_ / "hls");
        std::ofstream(root_ / "hls" / "index.m3u8") << "#EXTM3U\n";
        std::ofstream(base_ / "secret.txt") << "outside";
        std::filesystem::create_symlink(base_ / "secret.txt", root_ / "link.txt");
    }

    QTemporaryDir dir_;
    std::filesystem::path base_;
    std::filesystem::path root_;
};

// Each target must be refused: ".." written plainly and percent-encoded in either case, a double
// leading slash, a link that leads out of the root, an encoded NUL, an encoded backslash, a
// relative target, and an invalid escape. A query string is stripped, and the result is the
// canonical path.
TEST_F(ServeDirectoryTest, RefusesTargetsThatLeaveTheRoot) {
    for (const char* target :
         {"/../secret.txt", "/hls/../../secret.txt", "/%2e%2e/secret.txt", "/hls/%2E%2E/%2e%2e/secret.txt",
          "//etc/passwd", "/link.txt", "/hls%00.m3u8", "/..%5csecret.txt", "relative.txt", "/%zz"}) {
        SCOPED_TRACE(target);
        EXPECT_FALSE(resolveInside(root_, target));
    }
    EXPECT_EQ(resolveInside(root_, "/hls/index.m3u8?x=1"), std::filesystem::canonical(root_ / "hls/index.m3u8"));
}

TEST_F(ServeDirectoryTest, ServesFilesOverOneKeptConnectionAnd404sTheRest) {
    LoopbackServer server(serveDirectory(root_));
    // All three requests go out in one send. The third asks to close, so the server closes the
    // connection and rawExchange returns without waiting out its time limit.
    const std::string answer =
        test::rawExchange(server.port(),
                          "GET /hls/index.m3u8 HTTP/1.1\r\nHost: x\r\n\r\n"
                          "GET /../secret.txt HTTP/1.1\r\nHost: x\r\n\r\n"
                          "GET /hls/index.m3u8 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");

    EXPECT_EQ(answer, httpAnswer(200, "#EXTM3U\n", {{"Content-Type", "application/vnd.apple.mpegurl"}}) +
                          httpAnswer(404, "not found\n", {{"Content-Type", "text/plain"}}) +
                          httpAnswer(200, "#EXTM3U\n", {{"Content-Type", "application/vnd.apple.mpegurl"}}));
    EXPECT_EQ(answer.find("outside"), std::string::npos);
    // One connection served all three requests, and the refused target is still recorded as it was
    // sent.
    EXPECT_EQ(server.connectionCount(), 1u);
    ASSERT_EQ(server.requests().size(), 3u);
    EXPECT_EQ(server.requests()[1].target, "/../secret.txt");
}

TEST(LoopbackServerTest, ClosesAConnectionWhoseHeadIsTooLarge) {
    LoopbackServer server([](const Request&, Connection& c) { c.write(httpAnswer(200, "ok")); });
    // The filler alone is kMaxHeadBytes long, so with the request line and header name the head is
    // over the limit.
    const std::string huge = "GET / HTTP/1.1\r\nX: " + std::string(Connection::kMaxHeadBytes, 'a') + "\r\n\r\n";
    // The server closes without answering anything and records no request.
    EXPECT_EQ(test::rawExchange(server.port(), huge), "");
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace soramado::loopback
