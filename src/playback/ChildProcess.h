#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace soramado {

// One started program, waited for exactly once. Owns the child until it has been reaped, so
// a started process never stays a zombie.
class ChildProcess {
public:
    enum class Input { Inherit, Null };

    // Starts `program` with `args`; started() tells whether that worked.
    ChildProcess(const QString& program, const QStringList& args, Input input);
    ~ChildProcess();

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // Blocks until the program has ended; returns at once when it never started.
    void wait();

private:
    pid_t pid_ = -1;
};

}  // namespace soramado
