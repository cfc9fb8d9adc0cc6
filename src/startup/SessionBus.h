#pragma once

#include <QString>

namespace soramado {

// The session bus's address, from the values of DBUS_SESSION_BUS_ADDRESS and XDG_RUNTIME_DIR
// (empty when unset): the first, else the per-user bus socket under the second when there is
// one, else empty. Never a bus started on demand ("autolaunch"), which would leave a daemon
// behind on a machine that had none.
QString sessionBusAddress(const QString& busVariable, const QString& runtimeDir);

// The system bus's address: DBUS_SYSTEM_BUS_ADDRESS's value when set, else the standard socket
// when it is there, else empty.
QString systemBusAddress(const QString& busVariable);

}  // namespace soramado
