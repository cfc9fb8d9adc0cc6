/*
 * Both public runs go through runAndWait. It builds an argument vector with the program first,
 * encodes each value as a file name, runs the child to its end with the chosen standard input, and
 * reports only whether it started.
 */
#include "playback/ToolRun.h"

#include "common/ChildProcess.h"

#include <QFile>

#include <string>
#include <vector>

namespace soramado {
namespace {

bool runAndWait(const QString& program, const QStringList& args, ChildOptions::Input input,
                QString* lastError = nullptr) {
    std::vector<std::string> argv;
    argv.reserve(static_cast<std::size_t>(args.size()) + 1);
    argv.push_back(QFile::encodeName(program).toStdString());
    for (const QString& arg : args) argv.push_back(QFile::encodeName(arg).toStdString());
    ChildOptions options;
    options.input = input;
    if (lastError != nullptr) {
        // The text is cleared first, so it stays empty when the program writes no error line.
        lastError->clear();
        options.errorLine = [lastError](std::string_view line) {
            const QString text = QString::fromUtf8(line.data(), qsizetype(line.size())).trimmed();
            if (!text.isEmpty()) *lastError = text;
        };
    }
    // Any end other than a failed start counts as true, including a non-zero exit or a timeout.
    return runChild(argv, options).outcome != ChildResult::Outcome::NotStarted;
}

}  // namespace

bool RunToolShown(const QString& program, const QStringList& args, QString* lastError) {
    return runAndWait(program, args, ChildOptions::Input::Inherit, lastError);
}

bool RunToolHidden(const QString& program, const QStringList& args) {
    return runAndWait(program, args, ChildOptions::Input::Null);
}

QString playFailedMessage(const QString& title, const QString& reason) {
    return QStringLiteral("ffplay could not play \"%1\": %2").arg(title, reason);
}

}  // namespace soramado
