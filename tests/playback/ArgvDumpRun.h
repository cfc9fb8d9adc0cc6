#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace soramado::test {

// Points the stand-in program at a dump file of its own and reads back what it was started
// with.
class ArgvDumpRun {
public:
    ArgvDumpRun();

    static QString program() { return QStringLiteral(ARGV_DUMP_PATH); }
    bool ran() const;
    // The arguments after the program name.
    QStringList args() const;
    bool stdinWasDevNull() const;
    QString workingDirectory() const;

private:
    QStringList entries() const;
    QTemporaryDir dir_;
    QString dumpFile_;
};

}  // namespace soramado::test
