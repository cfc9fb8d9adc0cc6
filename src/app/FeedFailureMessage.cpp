/*
 * Builds the text a failed fetch shows. The error's name is the whole message unless the API
 * address is the built-in one and the failure was a socket error or a connect timeout. Only then
 * does the message explain where to set an address, ending with the name.
 */
#include "app/FeedFailureMessage.h"

#include "feed/FeedRequestError.h"
#include "startup/SystemEnvironment.h"

namespace soramado {

QString feedFailureMessage(const FeedRequestError& failure, const SystemEnvironment& system) {
    QString name = QString::fromStdString(failure.kindName());
    const bool unreachable =
        failure.kind() == ErrorKind::IdSocketError || failure.kind() == ErrorKind::IdConnectTimeout;
    // A user-set address that fails, or any other kind of failure, is reported by its name alone.
    if (!system.apiBaseUrlIsBuiltIn || !unreachable) return name;
    return QStringLiteral(
               "No API address is set, and the built-in one, %1, cannot be reached.\n\n"
               "Set the broadcaster's address in %2:\n"
               "    api-base-url = https://HOST\n"
               "or with the command\n"
               "    soramado-cli config set api-base-url https://HOST\n"
               "and search again.\n\n"
               "(%3)")
        .arg(QString::fromStdString(system.apiBaseUrl), system.settingsFile, name);
}

}  // namespace soramado
