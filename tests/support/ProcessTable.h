#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <unistd.h>

namespace soramado::test {

// The processes (other than this one) whose command line holds `text`, e.g. the folder a test
// records into: what would be left running if a child outlived its parent. A process that has
// ended but is not yet reaped has an empty command line and is not counted.
inline QList<int> processesMentioning(const QByteArray& text) {
    QList<int> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        if (!isPid || pid == ::getpid()) continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly)) continue;
        if (cmdline.readAll().contains(text)) found.append(pid);
    }
    return found;
}

}  // namespace soramado::test
