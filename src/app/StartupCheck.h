#pragma once

#include "app/StartupNotice.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

namespace soramado {

class LibraryWatch;
class SystemdUserTimer;

// Looks once, when the window starts, for what the user should hear of: episodes missed
// since the last notice, a background run that failed by no episode's fault. The library is
// read on a thread of its own and systemd is asked asynchronously (each bounded), so the
// window never waits; `found` comes once both have answered, only when there is news.
class StartupCheck : public QObject {
    Q_OBJECT

public:
    StartupCheck(QString libraryPath, QString userBus, std::chrono::milliseconds busyTimeout,
                 std::chrono::milliseconds dbusTimeout, QObject* parent = nullptr);

    void start();

signals:
    // What to say; `unremembered`: why it could not be noted as told (it will show again), or
    // empty. Comes before done().
    void found(const StartupNotice& notice, const QString& unremembered);
    // The look is over, whether or not there was news.
    void done();

private:
    void tryToFinish();

    QString libraryPath_;
    LibraryWatch* watch_;
    SystemdUserTimer* systemd_;
    std::optional<std::vector<EpisodeEntry>> entries_;
    bool timerKnown_ = false;
};

}  // namespace soramado
