#include "HolderProcess.h"

#include <QDeadlineTimer>

namespace soramado::test {

HolderProcess::HolderProcess(What what, const QString& path) {
    process_.start(QStringLiteral(LIBRARY_HOLDER_PATH),
                   {what == What::WatchLock ? QStringLiteral("lock") : QStringLiteral("write"), path});
    QByteArray out;
    const QDeadlineTimer deadline(10000);
    while (!out.contains('\n') && process_.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
        out += process_.readAllStandardOutput();
    holding_ = out == "held\n";
    if (!holding_) {
        process_.waitForFinished(static_cast<int>(deadline.remainingTime()));
        output_ = QString::fromLocal8Bit(out + process_.readAllStandardOutput() + process_.readAllStandardError());
    }
}

HolderProcess::~HolderProcess() {
    if (process_.state() == QProcess::NotRunning) return;
    if (!release()) kill();
}

bool HolderProcess::release() {
    process_.closeWriteChannel();
    return process_.waitForFinished(10000) && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}

void HolderProcess::kill() {
    process_.kill();
    process_.waitForFinished(10000);
}

}  // namespace soramado::test
