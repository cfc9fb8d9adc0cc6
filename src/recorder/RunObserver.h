#pragma once

#include "playback/RecordStream.h"
#include "recorder/DiskFloor.h"
#include "recorder/FailureCause.h"
#include "recorder/LibraryBackups.h"
#include "recorder/MissedEpisodes.h"
#include "recorder/RecordedFiles.h"
#include "recorder/RecordingKeeping.h"
#include "recorder/Republished.h"
#include "recorder/RunAlerts.h"
#include "recorder/SubscriptionKeywords.h"
#include "recorder/WatchPlan.h"
#include "session/CatalogueEpisode.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace soramado {

// What a run tells while it goes on; the run's report (RunReport) says how it ended. Every
// event does nothing unless overridden. The recorder never writes text of its own: each front
// end words the events (the command line's lines, the window's rows and notices).
//
// Threads: recordingStarted, recordingProgress, recorded, recordingFailed and recordingStopped
// come on the recording's own worker thread. Started and progress of different recordings may
// come at the same time; recorded, failed and stopped come one at a time. recordingUnnoted comes
// on a worker thread when not final and on the run's thread when final. Every other event comes
// on the run's thread (the one that called Recorder::watch or record), while no recording runs.
// A window queues the events to its own thread and touches no widget from them; an event must
// return soon, as the recording (or the run) waits for it.
class RunObserver {
public:
    virtual ~RunObserver() = default;

    // --- Before anything is recorded, on the run's thread ---

    // A line of the subscriptions file at `path` whose keyword cannot be used; the run goes on
    // without it.
    virtual void subscriptionPassedOver(const QString& path, const BadSubscription& line);
    // Another run holds the watch lock; this one waits for it (RecorderSetup::lockWait).
    virtual void waitingForLock(const QString& busyMessage);
    // The library was damaged: it was set aside and the newest good backup put in its place
    // (or, with none, a new library begun); the scan of the recordings fills in the rest.
    virtual void libraryRestored(const LibraryRestore& restore);
    // What runs that died left under the target folder, now removed.
    virtual void leftoversRemoved(const QStringList& paths);
    // A followed series whose episode list could not be read; the others go on.
    virtual void seriesUnreadable(const SeriesFailure& failure);
    // Episodes of the series read that left the catalogue unrecorded, noticed by this run.
    virtual void episodesMissed(const std::vector<MissedEpisode>& missed);
    // Recordings kept as removed: deleted by keeping, or found deleted by the user. Keeping
    // runs before the recordings and again after them.
    virtual void recordingsRemoved(const std::vector<RemovedRecording>& removed);
    // A recording keeping would delete that could not be deleted; it stays recorded.
    virtual void recordingNotDeleted(const UndeletedRecording& recording);
    // Episodes listed under a new id that were recorded before: not recorded again.
    virtual void episodesRepublished(const std::vector<RepublishedEpisode>& republished);
    // An id asked for that no series listed (Recorder::record).
    virtual void episodeNotFound(const QString& id);
    // An episode asked for whose recording is there already: not recorded again (Recorder::record).
    virtual void alreadyRecorded(const CatalogueEpisode& episode, const QString& file);
    // A .m4a file under the target folder whose tags could not be read now (an I/O error,
    // ffprobe stuck or killed); it is read again by the next run.
    virtual void recordingUnread(const UnreadRecording& file);
    // A .m4a file neither its boxes nor ffprobe can tell: a recording of no episode, passed over.
    virtual void recordingUnusable(const UnreadRecording& file);
    // An episode not recorded in this run because `file`, which could not be read, may be its
    // recording: recorded again, it would be there twice.
    virtual void episodeHeldBack(const CatalogueEpisode& episode, const UnreadRecording& file);

    // --- Recordings, on their worker threads ---

    // A recording not started, as it could take the free space below the floor: it stays due
    // and spends no try. Told once per run, for the first such recording, on the thread whose
    // turn it was.
    virtual void diskLow(const DiskLow& low);

    // `slot` numbers the recordings running at once from 0 (less than the run's jobs): a row of
    // progress each, which the next recording in that slot takes over.
    virtual void recordingStarted(int slot, const CatalogueEpisode& episode);
    virtual void recordingProgress(int slot, const RecordingProgress& progress);
    virtual void recorded(int slot, const CatalogueEpisode& episode, const RecordingOutcome& outcome);
    // Not kept: whose fault it was (an Interrupted one comes as recordingStopped) and why.
    virtual void recordingFailed(int slot, const CatalogueEpisode& episode, FailureCause cause, const QString& reason);
    // Stopped on request (the stop flag), nothing kept; due again at the next run.
    virtual void recordingStopped(int slot, const CatalogueEpisode& episode);
    // A kept recording the library could not note (`error`). Not `final`: tried again at the
    // end of the run. Final: left for the next run, which finds it by its episode_id tag.
    virtual void recordingUnnoted(const CatalogueEpisode& episode, const QString& file, const QString& error,
                                  bool final);

    // --- After the recordings, on the run's thread ---

    // Every recording of the run failed the same way: most likely the stream server's fault, so
    // no try was counted against the episodes.
    virtual void everyTryFailedAlike();
    // Situations told of for the first time (currentAlerts); each is told again only after it
    // ended and came back. Also at the end of a run that throws.
    virtual void alertsRaised(const std::vector<Alert>& alerts);
    // The library changed in this run, but its backup could not be written (`error`).
    virtual void libraryBackupFailed(const QString& error);
};

}  // namespace soramado
