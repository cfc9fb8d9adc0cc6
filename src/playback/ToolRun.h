#pragma once

#include <QString>
#include <QStringList>

namespace soramado {

// Both runs start `program` with `args` as an argument vector (never through a shell), in the
// current directory, and wait until it ends; the exit code is not read. A program without a
// "/" is looked up in PATH. They return false when the program cannot be started at all
// (missing, not executable); the caller then shows "exec error".

// For ffplay: the program shares the terminal with this process. With `lastError`, its
// standard error is read instead, and its last non-empty line is put there (empty when it
// wrote none): ffplay that cannot open a stream says why there and still exits with 0.
bool RunToolShown(const QString& program, const QStringList& args, QString* lastError = nullptr);

// For ffmpeg on a recording thread: standard input comes from /dev/null, so the program
// never waits for keys nor takes this process's input. The window design names it; the
// recordings themselves go through recordStream, which reads ffmpeg's report as it comes.
bool RunToolHidden(const QString& program, const QStringList& args);

// What the user is told when ffplay ended without playing `title`.
QString playFailedMessage(const QString& title, const QString& reason);

}  // namespace soramado
