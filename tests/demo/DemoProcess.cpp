#include "DemoProcess.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <signal.h>

namespace soramado::test {

QString DemoProcess::program() { return QStringLiteral(SORAMADO_DEMO_CATALOGUE_PATH); }

DemoProcess::DemoProcess(const QString& dataDir, QStringList args) {
    args << QStringLiteral("--data-dir") << dataDir;
    process_.start(program(), args);
    if (!process_.waitForStarted(10000)) return;
    const QRegularExpression readyLine(
        QStringLiteral("^soramado-demo-catalogue ready: api=(\\S+) ca=(.+) streams=(\\S+)$"));
    QByteArray out;
    const QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
        process_.waitForReadyRead(200);
        out += process_.readAllStandardOutput();
        const qsizetype end = out.indexOf('\n');
        if (end < 0) continue;
        const auto match = readyLine.match(QString::fromUtf8(out.left(end)));
        if (match.hasMatch()) {
            apiBaseUrl_ = match.captured(1);
            caFile_ = match.captured(2);
            streamBaseUrl_ = match.captured(3);
        }
        return;
    }
}

DemoProcess::~DemoProcess() {
    if (process_.state() == QProcess::NotRunning) return;
    if (!stop()) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

QString DemoProcess::errors() {
    errors_ += process_.readAllStandardError();
    return QString::fromUtf8(errors_);
}

int DemoProcess::exitCode(int msecs) {
    if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(msecs)) return -1;
    errors_ += process_.readAllStandardError();
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

bool DemoProcess::stop(int msecs) {
    if (process_.state() == QProcess::Running) ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
    if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(msecs)) return false;
    errors_ += process_.readAllStandardError();
    return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}

}  // namespace soramado::test
