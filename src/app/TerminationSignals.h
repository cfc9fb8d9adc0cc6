#pragma once

#include "common/UniqueFd.h"

#include <QObject>

#include <csignal>

class QSocketNotifier;

namespace soramado {

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the thread that made it, so that the
// program can end its work in order (stop its recordings, remove their temporary files)
// instead of dying at once. A handler only writes to a pipe; the event loop reads it (when no
// pipe can be made, the signals keep their defaults). One may live at a time; its end restores
// the dispositions it found.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

signals:
    void received(int signalNumber);

private:
    void readPending();

    UniqueFd readFd_;
    UniqueFd writeFd_;
    QSocketNotifier* notifier_ = nullptr;
    struct sigaction previous_[3] = {};
};

}  // namespace soramado
