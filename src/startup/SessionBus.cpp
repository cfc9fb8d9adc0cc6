/*
 * Works out D-Bus addresses. A set variable is returned as given, unchecked. Otherwise a socket
 * path becomes "unix:path=" plus the path, but only when stat finds a socket there; when it does
 * not, the address is empty.
 */
#include "startup/SessionBus.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

namespace soramado {

namespace {

bool isSocket(const QString& path) {
    struct stat info {};
    // stat follows symbolic links, so a link to the bus socket also counts.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode);
}

}  // namespace

QString sessionBusAddress(const QString& busVariable, const QString& runtimeDir) {
    if (!busVariable.isEmpty()) return busVariable;
    if (runtimeDir.isEmpty()) return {};
    const QString socket = QDir(runtimeDir).filePath(QStringLiteral("bus"));
    return isSocket(socket) ? QStringLiteral("unix:path=") + socket : QString();
}

QString systemBusAddress(const QString& busVariable) {
    if (!busVariable.isEmpty()) return busVariable;
    const QString socket = QStringLiteral("/run/dbus/system_bus_socket");
    return isSocket(socket) ? QStringLiteral("unix:path=") + socket : QString();
}

}  // namespace soramado
