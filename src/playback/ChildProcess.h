#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <sys/types.h>

namespace soramado {

// How a program ended, as far as anyone can tell.
struct ChildExit {
    bool exited = false;  // ended by itself, with `code`
    int code = 0;
    int signal = 0;       // the signal that ended it, when it did not end by itself
};

// One started program, waited for exactly once. Owns the child until it has been reaped, so
// a started process never stays a zombie.
class ChildProcess {
public:
    enum class Input { Inherit, Null };
    // Lines: standard output and error come back through pipes, line by line.
    enum class Output { Inherit, Lines };

    // Called with each line, without its line end; a last line without one comes at the end.
    struct LineHandlers {
        std::function<void(const QByteArray&)> out;
        std::function<void(const QByteArray&)> err;
    };

    // Starts `program` with `args`; started() tells whether that worked.
    ChildProcess(const QString& program, const QStringList& args, Input input,
                 Output output = Output::Inherit);
    ~ChildProcess();

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // Blocks until the program has ended; returns at once when it never started.
    ChildExit wait();
    // With Output::Lines: hands over each line until the program closes both pipes, then
    // waits for it. Once `stop` returns true (asked every 100 ms and after each line) the
    // program is asked to end (SIGTERM), and killed when it is still there 5 s later.
    ChildExit readLinesAndWait(const LineHandlers& handlers, const std::function<bool()>& stop = {});

private:
    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
};

}  // namespace soramado
