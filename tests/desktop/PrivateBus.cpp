/*
 * Starts a dbus-daemon of the test's own. The constructor writes a bus configuration into the
 * temporary directory, launches the daemon on it and reads the address it prints. A step that
 * fails leaves the address empty and sets the error instead. The destructor stops the daemon if it
 * is still running.
 */
#include "PrivateBus.h"

#include <QFile>

namespace soramado::test {

PrivateBus::PrivateBus() {
    const QString config = dir_.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        error_ = QStringLiteral("cannot write ") + config;
        return;
    }
    // A session bus with no service directories, so no name is ever started on demand.
    file.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                   .arg(dir_.path())
                   .toUtf8());
    file.close();

    daemon_.setProgram(QStringLiteral("dbus-daemon"));
    // --nofork keeps the daemon a child process that terminate() can reach, and --print-address=1
    // writes its address to standard output.
    daemon_.setArguments(
        {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    daemon_.start();
    if (!daemon_.waitForStarted(10000)) {
        error_ = QStringLiteral("dbus-daemon did not start: ") + daemon_.errorString();
        return;
    }
    // Waits for a whole line, giving up when the daemon exits or stays silent for 10 s.
    while (!daemon_.canReadLine() && daemon_.state() == QProcess::Running) {
        if (!daemon_.waitForReadyRead(10000)) break;
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    // Its complaints (as root it cannot raise its file limit) matter only when it failed.
    if (address_.isEmpty())
        error_ =
            QStringLiteral("dbus-daemon printed no address: ") + QString::fromLocal8Bit(daemon_.readAllStandardError());
}

PrivateBus::~PrivateBus() {
    if (daemon_.state() == QProcess::NotRunning) return;
    daemon_.terminate();
    // A daemon that ignores the terminate request for 5 s is killed.
    if (!daemon_.waitForFinished(5000)) {
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
}

}  // namespace soramado::test
