#pragma once

#include "playback/RecordStream.h"
#include "recorder/MissedEpisodes.h"
#include "recorder/RecorderSetup.h"
#include "recorder/RunReport.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

namespace soramado {

class CatalogueSession;
struct FollowedKeywords;
class Library;
class RunObserver;

// One run over the followed series (watch).
struct WatchRequest {
    QString into;  // the target folder, an absolute path
    int jobs = 2;  // recordings at a time
    // Only plan: nothing is recorded or cleaned up, the library is read but not written, and no
    // lock is taken. The report's `wanted` says what a run would record.
    bool dryRun = false;
};

// Episodes asked for by id (record).
struct RecordRequest {
    // aa_contents_id, or the stream URL of an episode without one.
    QStringList episodeIds;
    // Look for the ids in this series only; nothing: in every series the new-arrivals feed lists.
    std::optional<SeriesKey> series;
    QString into;  // the target folder, an absolute path
    // A file of the same name is replaced, or the recording takes a numbered name.
    RecordingRequest::Existing existing = RecordingRequest::Existing::Numbered;
    // Record an episode even when its recording is on disk or in the library already.
    bool again = false;
};

// The unattended recorder, as every front end runs it. A run blocks until it is over: a window
// calls it on a worker thread, and uses the catalogue session on that thread only. It tells
// `observer` what happens (RunObserver says on which thread) and returns how it ended. Once
// `stop` turns true no further recording starts and those running are stopped (within a tenth of
// a second); the run then ends as usual, with RecordingTally::stopped. A stop while it waits
// for the watch lock, a feed or the scan of recorded files ends it there within a second, the
// same way, with nothing of what it read noted in the library. What ends a run early is
// thrown: RecorderError (no ffmpeg, an unusable target folder, the watch lock kept past
// setup.lockWait, a feed it needs unreadable) or AppError (the library, the lock file or the
// subscriptions file cannot be used). A run that records holds the watch lock, first cleans up
// after runs that died, and spends no try on a run that cannot work.
class Recorder {
public:
    Recorder(RecorderSetup setup, CatalogueSession& catalogue, RunObserver& observer,
             const std::atomic_bool* stop = nullptr);

    // The subscriptions file's keywords, one new-arrivals fetch, one fetch per matched series;
    // every episode that is due and not on disk yet (under `into`, found by its episode_id tag)
    // is recorded, oldest air day first, `jobs` at a time, and what became of each is kept in the
    // library (see RecordingRunner). Episodes gone from their series unrecorded are marked missed.
    // A series that cannot be read is reported and the others go on; a subscription line that
    // cannot be used likewise. An episode listed again under a new id (same series, title and
    // broadcast start) is not recorded again. Recordings whose files the user deleted are kept
    // as removed; keeping deletes what falls outside before and after the recordings; no
    // recording starts that could take the free space below setup.disk's floor. A run that
    // changed the library leaves a backup beside it (backUpLibrary).
    RunReport watch(const WatchRequest& request);

    // The ids are looked for series by series, in feed order, until every one is found; those
    // no series lists are reported (episodeNotFound, RunReport::notFound), and an episode
    // recorded already is left out unless asked again (alreadyRecorded). The others are
    // recorded one after the other and kept in the library as a watch run keeps its own. A
    // series feed that cannot be read ends this run.
    RunReport record(const RecordRequest& request);

private:
    void watchInto(const WatchRequest& request, RunReport& report);
    void recordInto(const RecordRequest& request, RunReport& report);
    // Runs `run`; a stop met while it waits ends the report as stopped.
    template <typename Run>
    void untilStopped(RunReport& report, Run run);
    void watchWith(Library& library, FollowedKeywords& followed, const WatchRequest& request, RunReport& report);
    // The run's row in the library, then the alerts it tells of first (RunObserver::alertsRaised).
    void noteRunAndAlerts(Library& library, RunReport& report, const QDateTime& started, qint64 elapsedMs,
                          const QString& error);
    void noteRemoved(RunReport& report, std::vector<RemovedRecording> removed);

    RecorderSetup setup_;
    CatalogueSession& catalogue_;
    RunObserver& observer_;
    const std::atomic_bool* stop_;
};

}  // namespace soramado
