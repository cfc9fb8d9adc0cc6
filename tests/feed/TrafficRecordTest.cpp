/*
 * Checks how traffic becomes log records. visibleBytes marks line ends and control bytes,
 * redactCookies hides Cookie and Set-Cookie values, and TrafficRecorder gathers a request head
 * sent in pieces into one record. The record builders are checked for their direction prefix,
 * their system-locale time and their fixed connection status texts.
 */
#include "QtPrinters.h"
#include "RecordingTrafficLog.h"
#include "feed/TrafficRecord.h"
#include "feed/TrafficRecorder.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace soramado::traffic {
namespace {

TEST(TrafficRecordTest, ShowsLineEndsAndOneCharacterPerByte) {
    // Each byte maps to one character. A CR LF pair becomes <EOL>, and a lone CR or LF is named.
    // Bytes 0x80 to 0xFF show as the Latin-1 character of the same value, except 0x80 to 0x9F,
    // which are shown in hex like the C0 controls and DEL. A CR right before a CR LF pairs only
    // the second CR, as "\r\r\n" gives <CR><EOL>.
    const std::pair<std::string, QString> cases[] = {
        {"a\r\nb", "a<EOL>b"},
        {"\r\r\n\n\r", "<CR><EOL><LF><CR>"},
        {"\n\r\n\r", "<LF><EOL><CR>"},
        {"<EOL>", "<EOL>"},
        // Other control bytes would drive the terminal that shows the log; a tab stays.
        {std::string("\0\t\x7F", 3), "<0x00>\t<0x7F>"},
        {"\x1B[31m\x07", "<0x1B>[31m<0x07>"},
        {"\x01\x1F\x20~", "<0x01><0x1F> ~"},
        {"\x9B\x9F\xA0", "<0x9B><0x9F>" + QString(QChar(0xA0))},
        {"\xE3\x81\x82\xFF", QString(QChar(0xE3)) + "<0x81><0x82>" + QChar(0xFF)},
        {"\x1B\r\n", "<0x1B><EOL>"},
    };
    for (const auto& [bytes, shown] : cases) EXPECT_EQ(visibleBytes(bytes), shown);
}

TEST(TrafficRecordTest, RedactsOnlyCookieValues) {
    // Only a field named exactly Cookie or Set-Cookie is redacted, so X-Cookie keeps its value,
    // and the request line is never touched.
    EXPECT_EQ(redactCookies("GET / HTTP/1.1\r\nCookie: session=secret\r\nX-Cookie: kept\r\n\r\n"),
              "GET / HTTP/1.1\r\nCookie: <redacted>\r\nX-Cookie: kept\r\n\r\n");
    // The name matches in any letter case. The value always comes out after one space, even when
    // the original had none after the colon. A bare LF ends a field just as CR LF does, so the
    // Date line stays.
    EXPECT_EQ(redactCookies("HTTP/1.1 200 OK\r\nset-cookie:a=1; Path=/\r\nSET-COOKIE: b=2\nDate: x\r\n"),
              "HTTP/1.1 200 OK\r\nset-cookie: <redacted>\r\nSET-COOKIE: <redacted>\nDate: x\r\n");
    // A line that starts with a blank continues the field before it.
    EXPECT_EQ(redactCookies("HTTP/1.1 200 OK\r\nSet-Cookie: a=1;\r\n \tb=secret\r\nX: 1\r\n \tmore\r\n\r\n"),
              "HTTP/1.1 200 OK\r\nSet-Cookie: <redacted>\r\n <redacted>\r\nX: 1\r\n \tmore\r\n\r\n");
}

TEST(TrafficRecorderTest, ARequestHeadCutAnywhereIsOneRecordWithItsCookiesRedacted) {
    const std::string head = "GET / HTTP/1.1\r\nHost: h\r\nCookie: session=SECRET; b=TOKEN\r\nX-Last: 1\r\n\r\n";
    const QString shown = "GET / HTTP/1.1<EOL>Host: h<EOL>Cookie: <redacted><EOL>X-Last: 1<EOL><EOL>";
    // Each cut point is paired with a second cut right after it or at the very end. The head
    // therefore arrives in three pieces, the last possibly empty, and the Cookie field is split at
    // every position of its name and value.
    for (std::size_t first = 1; first < head.size(); ++first) {
        for (const std::size_t second : {first + 1, head.size()}) {
            if (second > head.size()) continue;
            SCOPED_TRACE(std::to_string(first) + " " + std::to_string(second));
            test::RecordingTrafficLog log;
            TrafficRecorder recorder(log);
            recorder.sent(std::string_view(head).substr(0, first));
            recorder.sent(std::string_view(head).substr(first, second - first));
            recorder.sent(std::string_view(head).substr(second));
            // Receiving header lines ends the sent head, so exactly two records result. The first
            // must hold the whole head as one record.
            recorder.receivedHeaderLine("HTTP/1.1 200 OK\r\n");
            recorder.receivedHeaderLine("\r\n");
            ASSERT_EQ(log.records.size(), 2);
            EXPECT_TRUE(log.records[0].startsWith("Sent ")) << log.records[0].toStdString();
            EXPECT_TRUE(log.records[0].endsWith(": " + shown)) << log.records[0].toStdString();
        }
    }
}

TEST(TrafficRecorderTest, AHeadCutShortIsWrittenWhenTheConnectionCloses) {
    test::RecordingTrafficLog log;
    TrafficRecorder recorder(log);
    // The first of the three records comes from the connection opening. socketClosed flushes the
    // unfinished head before the disconnected record, and the cookie value is still redacted
    // though no line end follows it.
    recorder.socketOpened(7);
    recorder.connectionReady();
    recorder.sent("GET / HTTP/1.1\r\nCookie: a=SECRET");
    recorder.socketClosed(7);
    ASSERT_EQ(log.records.size(), 3);
    EXPECT_TRUE(log.records[1].endsWith(": GET / HTTP/1.1<EOL>Cookie: <redacted>")) << log.records[1].toStdString();
    EXPECT_EQ(log.records[2], disconnectedRecord());
}

// A record is its direction, the system's short date and long time (with seconds), ": " and
// the bytes made visible.
TEST(TrafficRecordTest, RecordsCarryDirectionTimeAndData) {
    // The expected time is built with the same system locale the code uses, so the test holds in
    // any locale. The check for 05 makes sure the seconds are part of it.
    const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5));
    const QLocale system = QLocale::system();
    const QString time = system.toString(QDate(2026, 1, 2), QLocale::ShortFormat) + u' ' +
                         system.toString(QTime(3, 4, 5), QLocale::LongFormat);
    ASSERT_TRUE(time.contains(QStringLiteral("05"))) << "the long time format shows seconds";
    EXPECT_EQ(sentRecord(when, "GET /\r\n"), "Sent " + time + ": GET /<EOL>");
    EXPECT_EQ(receivedRecord(when, "x\ny"), "Recv " + time + ": x<LF>y");
    EXPECT_EQ(connectedRecord(), QStringLiteral("Stat 接続しました。"));
    EXPECT_EQ(disconnectedRecord(), QStringLiteral("Stat 接続解除されました。"));
}

}  // namespace
}  // namespace soramado::traffic
