#pragma once

#include <QString>
#include <QStringList>

namespace soramado {

// Both runs start `program` with `args` as an argument vector (never through a shell), in the
// current directory, and wait until it ends; the exit code is not read. A program without a
// "/" is looked up in PATH. They return false when the program cannot be started at all
// (missing, not executable); the caller then shows "exec error".

// For ffplay: the program shares the terminal with this process.
bool RunToolShown(const QString& program, const QStringList& args);

// For ffmpeg on a recording thread: standard input comes from /dev/null, so the program
// never waits for keys nor takes this process's input.
bool RunToolHidden(const QString& program, const QStringList& args);

}  // namespace soramado
