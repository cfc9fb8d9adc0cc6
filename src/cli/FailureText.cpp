/*
 * Builds the English failure messages of the command line. For a feed request, the error kind
 * picks the sentence, which is filled with the origin, the URL, the error's detail and the
 * timeouts or size limit from the settings. Every feed message ends with the kind's name in
 * brackets via withName. URLs, details and reasons from outside pass through withVisibleControls
 * before they are put into the text.
 */
#include "cli/FailureText.h"

#include "catalogue/KeywordMatcher.h"
#include "common/SystemError.h"
#include "common/TerminalText.h"
#include "startup/AppSettings.h"

#include <QUrl>

namespace soramado::cli {

namespace {

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Scheme, host and port: where a connection goes.
QString originOf(const std::string& url) {
    const QUrl parsed(fromUtf8(url));
    if (!parsed.isValid() || parsed.host().isEmpty()) return withVisibleControls(fromUtf8(url));
    return parsed.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString();
}

QString withName(const QString& text, ErrorKind kind) {
    const std::string_view name = errorKindName(kind);
    return text + QStringLiteral(" [") + QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())) + u']';
}

QString lowerFirst(QString text) {
    // Lets an OS message follow "cannot reach X: ", so "Connection refused" becomes "connection
    // refused". An empty text is returned unchanged.
    if (!text.isEmpty()) text[0] = text[0].toLower();
    return text;
}

}  // namespace

QString feedFailureText(const FeedRequestError& error, const std::string& url, const AppSettings& settings) {
    const QString shownUrl = withVisibleControls(fromUtf8(url));
    const QString origin = originOf(url);
    const QString detail = withVisibleControls(error.detail());
    QString text;
    switch (error.kind()) {
    case ErrorKind::IdSocketError: {
        // An OS error number gives the system's own wording. Without one, the request's detail is
        // shown instead.
        QString why = error.osError() != 0 ? lowerFirst(systemErrorText(error.osError()))
                                           : QStringLiteral("no connection could be made (%1)").arg(detail);
        text = QStringLiteral("cannot reach %1: %2").arg(origin, why);
        break;
    }
    case ErrorKind::IdConnectTimeout:
        text = QStringLiteral("cannot reach %1: no connection within %2 s")
                   .arg(origin)
                   .arg(settings.feedSettings.connectTimeout.count() / 1000);
        break;
    case ErrorKind::IdReadTimeout:
        text = QStringLiteral("%1 stopped answering %2 (%3 s without data, or %4 s in all)")
                   .arg(origin, shownUrl)
                   .arg(settings.feedSettings.readTimeout.count() / 1000)
                   .arg(settings.feedSettings.totalTimeout.count() / 1000);
        break;
    case ErrorKind::IdOSSLConnectError:
        text = QStringLiteral(
                   "no trusted TLS connection to %1 (%2); for a private certificate authority, name its "
                   "certificate with soramado-cli config set ca-file FILE")
                   .arg(origin, detail);
        break;
    case ErrorKind::IdOSSLLoadingRootCertError:
        text = QStringLiteral(
                   "cannot load the extra trusted certificates from %1: ca-file must name a readable PEM "
                   "file of certificates")
                   .arg(withVisibleControls(QString::fromStdString(settings.feedSettings.extraCaFile)));
        break;
    case ErrorKind::IdConnClosedGracefully:
        text = QStringLiteral("%1 closed the connection before its answer for %2 was complete").arg(origin, shownUrl);
        break;
    case ErrorKind::IdHTTPProtocolError:
        text = QStringLiteral("the answer of %1 for %2 is not valid HTTP/1.1").arg(origin, shownUrl);
        break;
    case ErrorKind::IdResponseTooLarge:
        text = QStringLiteral("the answer for %1 is larger than %2 MiB")
                   .arg(shownUrl)
                   .arg(settings.feedSettings.maxBodyBytes / (1024 * 1024));
        break;
    case ErrorKind::IdURIException:
    case ErrorKind::IdUnknownProtocol:
        // Both kinds mean the address itself cannot be used, so they share one message that names
        // the required form.
        text =
            QStringLiteral("%1 cannot be fetched (%2): api-base-url must be https://HOST[:PORT]").arg(shownUrl, detail);
        break;
    default: text = QStringLiteral("fetching %1 failed: %2").arg(shownUrl, detail); break;
    }
    // The hint about the built-in API address is added only for failures to connect, where a wrong
    // address is a likely cause.
    if (settings.apiBaseUrlIsBuiltIn &&
        (error.kind() == ErrorKind::IdSocketError || error.kind() == ErrorKind::IdConnectTimeout))
        text += QStringLiteral(
            "; no API address is set, so the built-in one was used: set one with soramado-cli "
            "config set api-base-url https://HOST");
    return withName(text, error.kind());
}

QString httpFailureText(long status, const std::string& reason, const std::string& url) {
    // With an empty reason no space is added, so the text reads "answered 500 for URL" rather than
    // "answered 500  for URL".
    const QString shownReason = reason.empty() ? QString() : u' ' + withVisibleControls(fromUtf8(reason));
    return withName(QStringLiteral("the server answered %1%2 for %3")
                        .arg(status)
                        .arg(shownReason, withVisibleControls(fromUtf8(url))),
                    ErrorKind::IdHTTPProtocolError);
}

QString feedReadFailureText(const AppError& error, const std::string& url) {
    return withName(QStringLiteral("cannot read the feed %1: %2")
                        .arg(withVisibleControls(fromUtf8(url)), withVisibleControls(lowerFirst(error.reason()))),
                    error.kind());
}

QString keywordFailureText(const QString& keyword, const AppError& error) {
    // A null keyword means the bad keyword came from the subscriptions. An empty but non-null
    // keyword still gets the quoted form.
    QString text = keyword.isNull()
                       ? QStringLiteral("bad keyword among the subscriptions: %1").arg(error.reason())
                       : QStringLiteral("bad keyword \"%1\": %2").arg(withVisibleControls(keyword), error.reason());
    // The offset is added only for a KeywordError that carries one. For "(" this gives "... at
    // offset 1".
    if (const auto* broken = dynamic_cast<const KeywordError*>(&error); broken && broken->offset())
        text += QStringLiteral(" at offset %1").arg(*broken->offset());
    return text;
}

}  // namespace soramado::cli
