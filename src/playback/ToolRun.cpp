#include "playback/ToolRun.h"

#include "playback/ChildProcess.h"

namespace soramado {
namespace {

bool runAndWait(const QString& program, const QStringList& args, ChildProcess::Input input) {
    ChildProcess child(program, args, input);
    if (!child.started()) return false;
    child.wait();
    return true;
}

}  // namespace

bool RunToolShown(const QString& program, const QStringList& args) {
    return runAndWait(program, args, ChildProcess::Input::Inherit);
}

bool RunToolHidden(const QString& program, const QStringList& args) {
    return runAndWait(program, args, ChildProcess::Input::Null);
}

}  // namespace soramado
