/*
 * Runs the library holder program as a child process and talks to it through its standard streams.
 * The arguments give the action, the library path and the hold time in milliseconds. The first
 * stdout line reports that the child holds, or is ready. Closing its stdin tells it to let go. The
 * destructor reaps a child that is still running, and kills it only when release fails.
 */
#include "HolderProcess.h"

#include <QDeadlineTimer>

namespace soramado::test {

namespace {

QString argumentOf(HolderProcess::What what) {
    switch (what) {
    case HolderProcess::What::WatchLock: return QStringLiteral("lock");
    case HolderProcess::What::WriteTransaction: return QStringLiteral("write");
    case HolderProcess::What::Open: return QStringLiteral("open");
    }
    return {};
}

}  // namespace

HolderProcess::HolderProcess(What what, const QString& path, std::chrono::milliseconds holdFor) {
    process_.start(QStringLiteral(LIBRARY_HOLDER_PATH),
                   {argumentOf(what), path, QString::number(static_cast<qint64>(holdFor.count()))});
    QByteArray out;
    const QDeadlineTimer deadline(10000);
    while (!out.contains('\n') && process_.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
        out += process_.readAllStandardOutput();
    // The output must be exactly held, or ready for Open, with nothing after it. Anything else,
    // including a timeout with no line at all, leaves holding false and collects what the child
    // printed.
    holding_ = out == (what == What::Open ? "ready\n" : "held\n");
    if (!holding_) {
        process_.waitForFinished(static_cast<int>(deadline.remainingTime()));
        output_ = QString::fromLocal8Bit(out + process_.readAllStandardOutput() + process_.readAllStandardError());
    }
}

HolderProcess::~HolderProcess() {
    if (process_.state() == QProcess::NotRunning) return;
    if (!release()) kill();
}

void HolderProcess::letGo() { process_.closeWriteChannel(); }

bool HolderProcess::release() {
    letGo();
    const bool ended = process_.waitForFinished(10000);
    output_ = QString::fromLocal8Bit(process_.readAllStandardOutput() + process_.readAllStandardError());
    return ended && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}

void HolderProcess::kill() {
    process_.kill();
    process_.waitForFinished(10000);
}

}  // namespace soramado::test
