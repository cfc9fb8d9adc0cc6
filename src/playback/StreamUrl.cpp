/*
 * Checks a stream address in two passes. The first requires a lower-case http or https prefix and
 * rejects the whole string if any space or control character appears. The second cuts the
 * authority at the first '/', '?' or '#', strips any user part, and requires a non-empty host.
 */
#include "playback/StreamUrl.h"

namespace soramado {
namespace {

bool isSpaceOrControl(QChar c) {
    const char16_t u = c.unicode();
    // This covers the ASCII controls and space, DEL, the C1 controls, Unicode spaces, format
    // characters, and line and paragraph separators.
    return u <= 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || c.isSpace() || c.category() == QChar::Other_Format ||
           c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph;
}

}  // namespace

bool isPlayableStreamUrl(const QString& url) {
    // Lower case only: the programs differ in whether they fold the scheme's case.
    qsizetype start = 0;
    if (url.startsWith(QLatin1String("https://"))) start = 8;
    else if (url.startsWith(QLatin1String("http://"))) start = 7;
    else return false;
    for (QChar c : url)
        if (isSpaceOrControl(c)) return false;

    qsizetype end = start;
    while (end < url.size() && url.at(end) != u'/' && url.at(end) != u'?' && url.at(end) != u'#') ++end;
    QStringView authority = QStringView(url).mid(start, end - start);
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0) authority = authority.mid(at + 1);
    QStringView host = authority;
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        if (close < 0) return false;
        // A bracketed host is what lies between the brackets; a missing ']' rejects the address.
        host = authority.mid(1, close - 1);
    } else if (const qsizetype colon = authority.indexOf(u':'); colon >= 0) {
        host = authority.left(colon);
    }
    return !host.isEmpty();
}

QString unplayableStreamMessage(const QString& title) {
    return QStringLiteral("\"%1\" was not started: its stream address is not an http or https URL").arg(title);
}

}  // namespace soramado
