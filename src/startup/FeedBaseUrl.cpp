/*
 * Checks and normalizes a feed-base-url. checkFeedBaseUrl takes the scheme and refuses a query, a
 * fragment or a user, then lets authorityProblem judge the host part and requires a folder path.
 * urlPath then rewrites that path into its percent-encoded form. The result is the scheme literal,
 * the authority and the encoded path joined.
 */
#include "startup/FeedBaseUrl.h"

#include "startup/ApiAddress.h"

#include <QStringList>

namespace soramado {

namespace {

bool isHexDigit(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// RFC 3986's pchar without pct-encoded, and the "/" between segments.
bool standsAsItIs(QChar c) {
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) return true;
    return QStringView(u"-._~!$&'()*+,;=:@/").contains(c);
}

// The path as a URL holds it, or the reason it cannot.
std::optional<QString> urlPath(const QString& path, QString& problem) {
    QString out;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path.at(i);
        if (standsAsItIs(c)) {
            out += c;
        } else if (c == u'%') {
            // Both digits must lie inside the string: "%4" at the end, or "%4G", is refused rather
            // than read past the end or passed on.
            if (i + 2 >= path.size() || !isHexDigit(path.at(i + 1)) || !isHexDigit(path.at(i + 2))) {
                problem = QStringLiteral("its path holds a % that is not followed by two hexadecimal digits");
                return std::nullopt;
            }
            // An escape already in the path is kept, with its hex digits made upper case: "%2f"
            // becomes "%2F".
            out += path.mid(i, 3).toUpper();
            i += 2;
        } else if (c.unicode() >= 0x80) {
            // A high surrogate is taken together with the unit after it, so the pair encodes as
            // one UTF-8 sequence; "é" becomes "%C3%A9".
            const qsizetype length = c.isHighSurrogate() && i + 1 < path.size() ? 2 : 1;
            for (const char byte : path.mid(i, length).toUtf8())
                out += u'%' + QString::number(static_cast<unsigned char>(byte), 16).rightJustified(2, u'0').toUpper();
            i += length - 1;
        } else {
            problem = QStringLiteral("its path holds \"%1\", which a URL path cannot hold as it is").arg(c);
            return std::nullopt;
        }
    }
    // The segments are checked after encoding, between slashes: "/radio/../" holds ".." and is
    // refused, while "/radio/..x/" is not.
    for (const QString& segment : out.split(u'/')) {
        if (segment == u'.' || segment == QLatin1String("..")) {
            problem = QStringLiteral("its path has a \"%1\" segment").arg(segment);
            return std::nullopt;
        }
    }
    return out;
}

}  // namespace

FeedBaseUrl checkFeedBaseUrl(const QString& text) {
    const auto refuse = [](const QString& why) { return FeedBaseUrl{std::nullopt, why}; };
    QString scheme;
    for (const char* known : {"https://", "http://"})
        if (text.startsWith(QLatin1String(known), Qt::CaseInsensitive)) scheme = QLatin1String(known);
    if (scheme.isEmpty()) return refuse(QStringLiteral("it does not start with http:// or https://"));
    const QString rest = text.mid(scheme.size());
    if (rest.contains(u'?')) return refuse(QStringLiteral("it has a query"));
    if (rest.contains(u'#')) return refuse(QStringLiteral("it has a fragment"));
    // With no "/" after the host, slash is -1 and left(-1) gives the whole rest as the authority;
    // the path then becomes "/".
    const qsizetype slash = rest.indexOf(u'/');
    const QString authority = rest.left(slash);
    if (authority.contains(u'@'))
        return refuse(QStringLiteral(
            "it names a user, which every feed would then show; a podcast app asks for the web server's user and "
            "password itself"));
    if (const QString problem = authorityProblem(authority); !problem.isEmpty()) return refuse(problem);
    const QString path = slash < 0 ? QStringLiteral("/") : rest.mid(slash);
    if (!path.endsWith(u'/'))
        return refuse(QStringLiteral("its path %1 does not end in /: the address of a folder does, %2%3/")
                          .arg(path, scheme + authority, path));
    QString problem;
    const std::optional<QString> encoded = urlPath(path, problem);
    if (!encoded) return refuse(problem);
    return {scheme + authority + *encoded, {}};
}

}  // namespace soramado
