#include "ArgvDumpRun.h"

#include <QFile>

#include <cstdlib>

namespace soramado::test {

ArgvDumpRun::ArgvDumpRun() : dumpFile_(dir_.filePath(QStringLiteral("argv.bin"))) {
    // The variable is inherited by the child; each run gets its own file.
    setenv("ARGV_DUMP_FILE", QFile::encodeName(dumpFile_).constData(), 1);
}

bool ArgvDumpRun::ran() const { return QFile::exists(dumpFile_); }

QStringList ArgvDumpRun::entries() const {
    QFile dump(dumpFile_);
    if (!dump.open(QIODevice::ReadOnly)) return {};
    QStringList result;
    for (const QByteArray& entry : dump.readAll().split('\0')) result.append(QFile::decodeName(entry));
    result.removeLast();  // after the final terminator
    return result;
}

QStringList ArgvDumpRun::args() const { return entries().mid(2); }

bool ArgvDumpRun::stdinWasDevNull() const { return entries().value(0) == QStringLiteral("stdin:null"); }

QString ArgvDumpRun::workingDirectory() const { return entries().value(1).mid(4); }

}  // namespace soramado::test
