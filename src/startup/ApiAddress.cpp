#include "startup/ApiAddress.h"

#include <QStringList>
#include <arpa/inet.h>

#include <algorithm>

namespace soramado {

namespace {

// These are the DNS limits on a whole name and on one label.
constexpr int kLongestName = 253;
constexpr int kLongestLabel = 63;
constexpr int kHighestPort = 65535;

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool isAsciiLetterOrDigit(QChar c) { return isAsciiDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool allDigits(const QString& text) { return !text.isEmpty() && std::all_of(text.begin(), text.end(), isAsciiDigit); }

bool isAddressOf(int family, const QString& text) {
    // The buffer is sized for an IPv6 address, so it also fits an IPv4 one.
    unsigned char buffer[sizeof(in6_addr)];
    // toLatin1 loses nothing here, because beyondHostAndPort has already refused every character
    // at or above 0x7F.
    return inet_pton(family, text.toLatin1().constData(), buffer) == 1;
}

// Letters, digits and inner hyphens in dot-separated labels. A name whose last label is all
// digits is taken for an IPv4 address by URL parsers ("127.1"), so only a real one passes.
bool isDnsName(const QString& host) {
    if (host.size() > kLongestName) return false;
    const QStringList labels = host.split(u'.');
    for (const QString& label : labels) {
        if (label.isEmpty() || label.size() > kLongestLabel || label.startsWith(u'-') || label.endsWith(u'-'))
            return false;
        if (!std::all_of(label.begin(), label.end(), [](QChar c) { return isAsciiLetterOrDigit(c) || c == u'-'; }))
            return false;
    }
    return !allDigits(labels.last());
}

// What in the part after "https://" makes it more than HOST[:PORT], if anything.
QString beyondHostAndPort(const QString& rest) {
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QChar c = rest.at(i);
        if (c == u'@') return QStringLiteral("it names a user");
        if (c == u'/' || c == u'\\') return QStringLiteral("it has a path (%1)").arg(rest.mid(i));
        if (c == u'?') return QStringLiteral("it has a query");
        if (c == u'#') return QStringLiteral("it has a fragment");
        if (c == u'%') return QStringLiteral("it holds percent-encoding");
        // This refuses space and control characters (up to 0x20), DEL and everything non-ASCII.
        if (c.unicode() <= u' ' || c.unicode() >= 0x7F) return QStringLiteral("it holds a character no host name has");
    }
    return {};
}

}  // namespace

ApiAddress checkApiAddress(const QString& text) {
    const auto refuse = [](const QString& why) { return ApiAddress{std::nullopt, why}; };
    static const QLatin1String kScheme("https://");
    if (!text.startsWith(kScheme, Qt::CaseInsensitive))
        return refuse(QStringLiteral("it does not start with https://"));
    QString rest = text.mid(kScheme.size());
    while (rest.endsWith(u'/')) rest.chop(1);
    if (const QString beyond = beyondHostAndPort(rest); !beyond.isEmpty()) return refuse(beyond);

    QString host;
    std::optional<QString> port;
    if (rest.startsWith(u'[')) {
        const qsizetype close = rest.indexOf(u']');
        if (close < 0) return refuse(QStringLiteral("its IPv6 address has no closing ]"));
        // For "[::1]:8443" the host is "::1" and after is ":8443".
        host = rest.mid(1, close - 1);
        const QString after = rest.mid(close + 1);
        if (!isAddressOf(AF_INET6, host)) return refuse(QStringLiteral("[%1] is not an IPv6 address").arg(host));
        if (!after.isEmpty()) {
            if (!after.startsWith(u':')) return refuse(QStringLiteral("\"%1\" follows its IPv6 address").arg(after));
            port = after.mid(1);
        }
    } else {
        const qsizetype colon = rest.indexOf(u':');
        // With no colon, colon is -1 and left returns the whole rest as the host.
        host = rest.left(colon);
        // An unbracketed IPv6 address such as "::1" has a colon at index 0, so its host is empty
        // and it is refused below.
        if (colon >= 0) port = rest.mid(colon + 1);
        if (host.isEmpty()) return refuse(QStringLiteral("it names no host"));
        if (!isAddressOf(AF_INET, host) && !isDnsName(host))
            return refuse(QStringLiteral("\"%1\" is not a host name or an IP address").arg(host));
    }
    if (port) {
        // Limiting the port to five digits keeps toInt from overflowing. "host:" gives an empty
        // port, which fails allDigits. "080" passes as 80, while "0" and "65536" are refused.
        const bool number = allDigits(*port) && port->size() <= 5;
        if (!number || port->toInt() < 1 || port->toInt() > kHighestPort)
            return refuse(QStringLiteral("its port \"%1\" is not a number from 1 to %2").arg(*port).arg(kHighestPort));
    }
    return {QString(kScheme) + rest, {}};
}

}  // namespace soramado
