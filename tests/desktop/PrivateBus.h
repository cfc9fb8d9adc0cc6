#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace soramado::testing {

// A dbus-daemon of the test's own, on a socket in a temporary directory: nothing is
// activated on it and nothing of the user's session is reached. Stopped on destruction.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the daemon did not start; `error()` says why.
    const QString& address() const { return address_; }
    const QString& error() const { return error_; }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
    QString error_;
};

}  // namespace soramado::testing
