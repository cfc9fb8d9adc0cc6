#include "feed/TrafficRecord.h"

#include <gtest/gtest.h>

namespace soramado::traffic {
namespace {

TEST(TrafficRecordTest, ShowsLineEndsAndOneCharacterPerByte) {
    const std::pair<std::string, QString> cases[] = {
        {"a\r\nb", "a<EOL>b"},
        {"\r\r\n\n\r", "<CR><EOL><LF><CR>"},
        {"\n\r\n\r", "<LF><EOL><CR>"},
        {"<EOL>", "<EOL>"},
        {std::string("\0\t\x7F", 3), QString(QChar(0)) + u'\t' + QChar(0x7F)},
        {"\xE3\x81\x82\xFF", QString(QChar(0xE3)) + QChar(0x81) + QChar(0x82) + QChar(0xFF)},
    };
    for (const auto& [bytes, shown] : cases) EXPECT_EQ(visibleBytes(bytes), shown);
}

TEST(TrafficRecordTest, RedactsOnlyCookieValues) {
    EXPECT_EQ(redactCookies("GET / HTTP/1.1\r\nCookie: session=secret\r\nX-Cookie: kept\r\n\r\n"),
              "GET / HTTP/1.1\r\nCookie: <redacted>\r\nX-Cookie: kept\r\n\r\n");
    EXPECT_EQ(redactCookies("HTTP/1.1 200 OK\r\nset-cookie:a=1; Path=/\r\nSET-COOKIE: b=2\nDate: x\r\n"),
              "HTTP/1.1 200 OK\r\nset-cookie: <redacted>\r\nSET-COOKIE: <redacted>\nDate: x\r\n");
}

TEST(TrafficRecordTest, RecordsCarryDirectionTimeAndData) {
    const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5));
    const QString sent = sentRecord(when, "GET /\r\n");
    EXPECT_TRUE(sent.startsWith("Sent ")) << sent.toStdString();
    EXPECT_TRUE(sent.endsWith(": GET /<EOL>")) << sent.toStdString();
    EXPECT_TRUE(sent.contains("05")) << "the long time has seconds: " << sent.toStdString();
    EXPECT_TRUE(receivedRecord(when, "x").startsWith("Recv "));
    EXPECT_EQ(connectedRecord(), QStringLiteral("Stat 接続しました。"));
    EXPECT_EQ(disconnectedRecord(), QStringLiteral("Stat 接続解除されました。"));
}

}  // namespace
}  // namespace soramado::traffic
