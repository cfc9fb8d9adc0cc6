#pragma once

#include "feed/FeedClientSettings.h"
#include "recorder/Recorder.h"
#include "recorder/RecorderSetup.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

namespace soramado {

// "Record now": one watch run of the followed series, the same engine the background runs
// use, on a thread of its own in the window's process. What the run tells comes back as
// signals on the thread that made this object; the window never waits for the run, except
// when this object goes, which stops the run and waits for it (a tenth of a second for its
// recordings, and at most one feed request's time limit).
class RecordNowRun : public QObject {
    Q_OBJECT

public:
    struct Setup {
        RecorderSetup recorder;
        WatchRequest watch;
        std::string apiBaseUrl;
        FeedClientSettings feedSettings;
    };

    explicit RecordNowRun(QObject* parent = nullptr);
    ~RecordNowRun() override;

    // Starts a run unless one is going (false).
    bool start(Setup setup);
    // Asks the run to stop: no recording starts, those going are stopped and removed, and
    // they stay due for the next run. finished() follows.
    void stop();
    // Stops the run and returns once it has ended; finished() still follows.
    void stopAndWait();
    bool running() const { return worker_.joinable(); }

signals:
    // A recording took row `slot` (rows count from 0, fewer than the run's jobs): the episode
    // as "series: title (air day)".
    void rowStarted(int slot, const QString& episode, std::optional<int> expectedSeconds);
    void rowProgress(int slot, double recordedSeconds);
    // The row's recording ended: what became of it, and whether it was kept.
    void rowEnded(int slot, const QString& text, bool kept);
    // Something the run says besides its recordings: a series that could not be read, a line
    // of the subscriptions file passed over, episodes missed, another run holding the lock.
    void said(const QString& text);
    // The run is over: how it ended, and whether it failed (it could not run, or a recording
    // failed).
    void finished(const QString& summary, bool failed);

private:
    void deliver(std::function<void(RecordNowRun&)> event);
    void ended(const QString& summary, bool failed);

    std::thread worker_;
    std::atomic_bool stop_{false};
};

}  // namespace soramado
