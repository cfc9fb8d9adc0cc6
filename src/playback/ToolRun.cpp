#include "playback/ToolRun.h"

#include "common/ChildProcess.h"

#include <QFile>

#include <string>
#include <vector>

namespace soramado {
namespace {

bool runAndWait(const QString& program, const QStringList& args, ChildOptions::Input input) {
    std::vector<std::string> argv;
    argv.reserve(static_cast<std::size_t>(args.size()) + 1);
    argv.push_back(QFile::encodeName(program).toStdString());
    for (const QString& arg : args) argv.push_back(QFile::encodeName(arg).toStdString());
    ChildOptions options;
    options.input = input;
    return runChild(argv, options).outcome != ChildResult::Outcome::NotStarted;
}

}  // namespace

bool RunToolShown(const QString& program, const QStringList& args) {
    return runAndWait(program, args, ChildOptions::Input::Inherit);
}

bool RunToolHidden(const QString& program, const QStringList& args) {
    return runAndWait(program, args, ChildOptions::Input::Null);
}

}  // namespace soramado
