#pragma once

#include <QProcess>
#include <QString>

namespace soramado::testing {

// soramado_library_holder in a process of its own. The destructor lets go and reaps it.
class HolderProcess {
public:
    enum class What { WatchLock, WriteTransaction };

    // Starts the holder and waits at most ten seconds for it to say it holds.
    HolderProcess(What what, const QString& path);
    ~HolderProcess();
    HolderProcess(const HolderProcess&) = delete;
    HolderProcess& operator=(const HolderProcess&) = delete;

    bool holding() const { return holding_; }
    // What it printed when it could not hold, and its stderr.
    QString output() const { return output_; }
    qint64 pid() const { return process_.processId(); }

    // Closes its stdin and waits at most ten seconds for it to end; true when it ended well.
    bool release();
    // Ends it with SIGKILL, so that nothing of its own lets go, and reaps it.
    void kill();

private:
    QProcess process_;
    bool holding_ = false;
    QString output_;
};

}  // namespace soramado::testing
