/*
 * Turns a feed URL into the pieces a request needs, and refuses anything that could not go out as
 * given. parse first flattens the text to ASCII with asciiForRequest. It then checks the scheme,
 * splits the authority from the target, checks host and port, and builds a RequestUrl. Every
 * refusal throws a FeedRequestError that names the flattened URL and the reason.
 */
#include "feed/RequestUrl.h"

#include "common/AsciiText.h"
#include "feed/FeedRequestError.h"

#include <QString>

#include <algorithm>
#include <cctype>

namespace soramado {

namespace {

[[noreturn]] void refuse(ErrorKind kind, const std::string& url, const char* why) {
    throw FeedRequestError(kind, QString::fromStdString(url) + QStringLiteral(": ") + QString::fromLatin1(why));
}

// Only up to five digits reach stoi, so it never sees a sign or a number that overflows an int;
// "0" and "65536" pass the digit test and fail the range, while "" and "+80" fail before it.
bool validPort(std::string_view port) {
    if (port.empty() || port.size() > 5) return false;
    if (!std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); })) return false;
    const int value = std::stoi(std::string(port));
    return value > 0 && value <= 65535;
}

}  // namespace

std::string asciiForRequest(std::string_view utf8) {
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar unit : text) out += unit.unicode() > 127 ? '?' : static_cast<char>(unit.unicode());
    return out;
}

RequestUrl RequestUrl::parse(std::string_view url) {
    const std::string ascii = asciiForRequest(url);
    // The check runs after flattening, so only ASCII controls, the space and DEL are left to find;
    // a literal space anywhere, even in the query, refuses the URL.
    if (std::any_of(ascii.begin(), ascii.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7F; }))
        refuse(ErrorKind::IdURIException, ascii, "space or control character");

    const auto schemeEnd = ascii.find("://");
    if (schemeEnd == std::string::npos) refuse(ErrorKind::IdURIException, ascii, "no scheme");
    if (ascii::lowerCase(std::string_view(ascii).substr(0, schemeEnd)) != "https")
        refuse(ErrorKind::IdUnknownProtocol, ascii, "only https is fetched");

    const std::string_view rest = std::string_view(ascii).substr(schemeEnd + 3);
    // The authority ends at the first '/', '?' or '#'; with none of them, the whole rest is the
    // authority and the target is empty.
    const auto authorityEnd = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, authorityEnd);
    std::string_view target = authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
    target = target.substr(0, target.find('#'));

    if (authority.find('@') != std::string_view::npos)
        refuse(ErrorKind::IdURIException, ascii, "credentials in the URL");
    // The last ':' is a port only when no ']' follows it, so "[::1]" has no port and "[::1]:8443"
    // has port "8443"; the host keeps its brackets.
    const auto portStart = authority.rfind(':');
    const bool hasPort =
        portStart != std::string_view::npos && authority.find(']', portStart) == std::string_view::npos;
    const std::string_view host = hasPort ? authority.substr(0, portStart) : authority;
    if (host.empty()) refuse(ErrorKind::IdURIException, ascii, "no host");
    if (hasPort && !validPort(authority.substr(portStart + 1))) refuse(ErrorKind::IdURIException, ascii, "bad port");

    RequestUrl parsed;
    parsed.origin = "https://" + std::string(authority);
    parsed.host = ascii::lowerCase(host);
    if (target.empty() || target.front() == '?') parsed.target = "/";
    parsed.target += target;
    return parsed;
}

}  // namespace soramado
