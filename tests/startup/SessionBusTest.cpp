// Which session bus start-up hands on: the one the environment names, else the user's own
// socket, never one started on demand.
#include "startup/SessionBus.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>

namespace soramado::test {
namespace {

// A listening Unix socket, as a bus daemon leaves one.
class UnixSocket {
public:
    explicit UnixSocket(const QString& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        if (fd_ < 0 || name.size() >= static_cast<int>(sizeof address.sun_path)) return;
        std::copy(name.begin(), name.end(), address.sun_path);
        listening = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 1) == 0;
    }
    ~UnixSocket() {
        if (fd_ >= 0) ::close(fd_);
    }
    UnixSocket(const UnixSocket&) = delete;
    UnixSocket& operator=(const UnixSocket&) = delete;

    bool listening = false;

private:
    int fd_;
};

}  // namespace

TEST(SessionBusAddress, TheEnvironmentsBusElseTheUsersSocketNeverOneStartedOnDemand) {
    QTemporaryDir withSocket, withFile, empty;
    UnixSocket socket(withSocket.filePath("bus"));
    ASSERT_TRUE(socket.listening);
    QFile file(withFile.filePath("bus"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    struct Case {
        const char* name;
        QString busAddress;  // empty: unset
        QString runtimeDir;
        QString expected;
    };
    const Case cases[] = {
        {"Given", "unix:path=/run/user/7/bus", withSocket.path(), "unix:path=/run/user/7/bus"},
        {"UsersSocket", "", withSocket.path(), "unix:path=" + withSocket.filePath("bus")},
        {"NotASocket", "", withFile.path(), ""},
        {"NoSocket", "", empty.path(), ""},
        {"NoRuntimeDir", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sessionBusAddress(c.busAddress, c.runtimeDir).toStdString(), c.expected.toStdString());
    }
}

// The system bus, where logind is: the one the environment names, else the standard socket
// when this machine has one.
TEST(SystemBusAddress, TheEnvironmentsBusElseTheStandardSocket) {
    EXPECT_EQ(systemBusAddress(QStringLiteral("unix:path=/tmp/x/system_bus")).toStdString(),
              "unix:path=/tmp/x/system_bus");
    const bool socketHere = QFileInfo(QStringLiteral("/run/dbus/system_bus_socket")).exists();
    EXPECT_EQ(systemBusAddress(QString()).toStdString(), socketHere ? "unix:path=/run/dbus/system_bus_socket" : "");
}

}  // namespace soramado::test
