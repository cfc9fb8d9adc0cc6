#pragma once

#include <QProcess>
#include <QString>

#include <chrono>

namespace soramado::test {

// soramado_library_holder in a process of its own. The destructor lets go and reaps it.
class HolderProcess {
public:
    // Open holds nothing: the process opens the library once let go, and says how it went.
    enum class What { WatchLock, WriteTransaction, Open };

    // Starts the holder and waits at most ten seconds for it to say it holds (or, for Open,
    // that it is ready). It lets go by itself after `holdFor`.
    HolderProcess(What what, const QString& path, std::chrono::milliseconds holdFor = std::chrono::seconds(60));
    ~HolderProcess();
    HolderProcess(const HolderProcess&) = delete;
    HolderProcess& operator=(const HolderProcess&) = delete;

    bool holding() const { return holding_; }
    // What it printed when it could not hold, and its stderr; after release(), all it printed
    // since it held.
    QString output() const { return output_; }
    qint64 pid() const { return process_.processId(); }

    // Closes its stdin, which tells it to let go, and returns at once.
    void letGo();
    // Lets go and waits at most ten seconds for it to end; true when it ended well.
    bool release();
    // Ends it with SIGKILL, so that nothing of its own lets go, and reaps it.
    void kill();

private:
    QProcess process_;
    bool holding_ = false;
    QString output_;
};

}  // namespace soramado::test
