#include "StaticServer.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <signal.h>
#include <sys/prctl.h>

namespace soramado::test {

StaticServer::StaticServer(const QString& folder) {
    server_.setProgram(QStringLiteral("/usr/bin/python3"));
    // Unbuffered, so that the line naming the port arrives at once.
    server_.setArguments({QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                          QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                          QStringLiteral("--directory"), folder});
    // Its log of requests is not read: a full pipe would stop it.
    server_.setStandardErrorFile(QProcess::nullDevice());
    // Runs in the child before python3 starts, so the kernel sends it SIGKILL when its parent
    // dies.
    server_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    server_.start();
    if (!server_.waitForStarted(10000)) {
        error_ = QStringLiteral("python3 -m http.server did not start: ") + server_.errorString();
        return;
    }
    static const QRegularExpression serving(QStringLiteral(R"(Serving HTTP on 127\.0\.0\.1 port (\d+))"));
    QByteArray out;
    const QDeadlineTimer deadline(10000);
    // Stops at the first of three events: the port line has arrived, the server has exited, or ten
    // seconds have passed.
    while (!serving.match(QString::fromUtf8(out)).hasMatch() && server_.state() == QProcess::Running &&
           !deadline.hasExpired()) {
        server_.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        out += server_.readAllStandardOutput();
    }
    const auto match = serving.match(QString::fromUtf8(out));
    if (!match.hasMatch()) {
        error_ = QStringLiteral("python3 -m http.server named no port: ") + QString::fromUtf8(out);
        return;
    }
    baseUrl_ = QStringLiteral("http://127.0.0.1:%1/").arg(match.captured(1));
}

// Waiting after the kill reaps the process before QProcess is destroyed.
StaticServer::~StaticServer() {
    if (server_.state() == QProcess::NotRunning) return;
    server_.kill();
    server_.waitForFinished(5000);
}

}  // namespace soramado::test
