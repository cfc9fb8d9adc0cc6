/*
 * Formats the traffic log's records. Connect and disconnect records are fixed texts. Sent and Recv
 * records are stamped with the local time in the system locale, and their bytes are made printable
 * by visibleBytes. redactCookies works line by line on a head before it is formatted: it blanks
 * cookie values and keeps each line's end.
 */
#include "feed/TrafficRecord.h"

#include "common/AsciiText.h"
#include "common/TerminalText.h"

#include <QLocale>

#include <cstdio>

namespace soramado::traffic {

namespace {

// Both parts follow the system locale, so the same moment is written differently on differently
// set machines.
QString timestamp(const QDateTime& when) {
    const QLocale locale = QLocale::system();
    return locale.toString(when.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(when.time(), QLocale::LongFormat);
}

// The field name is everything before the first colon, compared without regard to case; a line
// with no colon is never a cookie field, and a name with a blank before its colon does not match.
bool isCookieField(std::string_view line) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view name = line.substr(0, colon);
    return ascii::equalsIgnoringCase(name, "cookie") || ascii::equalsIgnoringCase(name, "set-cookie");
}

}  // namespace

QString connectedRecord() { return QStringLiteral("Stat 接続しました。"); }
QString disconnectedRecord() { return QStringLiteral("Stat 接続解除されました。"); }

QString sentRecord(const QDateTime& when, std::string_view bytes) {
    return QStringLiteral("Sent ") + timestamp(when) + QStringLiteral(": ") + visibleBytes(bytes);
}

QString receivedRecord(const QDateTime& when, std::string_view bytes) {
    return QStringLiteral("Recv ") + timestamp(when) + QStringLiteral(": ") + visibleBytes(bytes);
}

QString visibleBytes(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A CR directly followed by LF is one <EOL>, and the index skips the LF: "a\r\nb\rc\n"
        // shows as "a<EOL>b<CR>c<LF>".
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            out += "<EOL>";
            ++i;
        } else if (bytes[i] == '\r') {
            out += "<CR>";
        } else if (bytes[i] == '\n') {
            out += "<LF>";
        } else if (isTerminalControl(static_cast<unsigned char>(bytes[i]))) {
            // "<0x1B>" is six characters plus the terminator, so eight bytes are enough.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "<0x%02X>", static_cast<unsigned char>(bytes[i]));
            out += escaped;
        } else {
            out += bytes[i];
        }
    }
    // Latin-1 maps each byte to the code point of the same value, so UTF-8 text shows as several
    // characters per non-ASCII letter.
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

std::string redactCookies(std::string_view head) {
    std::string out;
    out.reserve(head.size());
    bool inCookie = false;
    // Each line is taken with its '\n'; the last line may have none.
    while (!head.empty()) {
        const auto end = head.find('\n');
        const std::string_view line = head.substr(0, end == std::string_view::npos ? head.size() : end + 1);
        head.remove_prefix(line.size());
        // A line that starts with a blank continues the field before it.
        const bool continuation = line.starts_with(' ') || line.starts_with('\t');
        // A continuation line keeps the verdict of the line before, so a folded Set-Cookie value
        // is redacted as well.
        if (!continuation) inCookie = isCookieField(line);
        if (!inCookie) {
            out += line;
            continue;
        }
        // Only the name and its colon stay. "Cookie: a=b\r\n" becomes "Cookie: <redacted>\r\n",
        // and a continuation line becomes " <redacted>" with its own line end.
        if (!continuation) out += line.substr(0, line.find(':') + 1);
        out += " <redacted>";
        if (line.ends_with("\r\n")) out += "\r\n";
        else if (line.ends_with('\n')) out += '\n';
    }
    return out;
}

}  // namespace soramado::traffic
