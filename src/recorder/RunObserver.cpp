/*
 * Gives every RunObserver event an empty default body, so a front end overrides only the events it
 * words and the rest are ignored. Parameters are left unnamed because no default reads them.
 */
#include "recorder/RunObserver.h"

namespace soramado {

void RunObserver::subscriptionPassedOver(const QString&, const BadSubscription&) {}
void RunObserver::waitingForLock(const QString&) {}
void RunObserver::leftoversRemoved(const QStringList&) {}
void RunObserver::seriesUnreadable(const SeriesFailure&) {}
void RunObserver::episodesMissed(const std::vector<MissedEpisode>&) {}
void RunObserver::episodeNotFound(const QString&) {}
void RunObserver::alreadyRecorded(const CatalogueEpisode&, const QString&) {}
void RunObserver::recordingUnread(const UnreadRecording&) {}
void RunObserver::recordingUnusable(const UnreadRecording&) {}
void RunObserver::episodeHeldBack(const CatalogueEpisode&, const UnreadRecording&) {}
// The worker-thread events do nothing by default, so a plain RunObserver lets recordings run
// without any progress being shown.
void RunObserver::recordingStarted(int, const CatalogueEpisode&) {}
void RunObserver::recordingProgress(int, const RecordingProgress&) {}
void RunObserver::recorded(int, const CatalogueEpisode&, const RecordingOutcome&) {}
void RunObserver::recordingFailed(int, const CatalogueEpisode&, FailureCause, const QString&) {}
void RunObserver::recordingStopped(int, const CatalogueEpisode&) {}
void RunObserver::recordingUnnoted(const CatalogueEpisode&, const QString&, const QString&, bool) {}
void RunObserver::everyTryFailedAlike() {}
void RunObserver::alertsRaised(const std::vector<Alert>&) {}
void RunObserver::libraryRestored(const LibraryRestore&) {}
void RunObserver::recordingsRemoved(const std::vector<RemovedRecording>&) {}
void RunObserver::recordingNotDeleted(const UndeletedRecording&) {}
void RunObserver::episodesRepublished(const std::vector<RepublishedEpisode>&) {}
// Ignored by default; the held recordings still show in RecordingTally::heldForSpace.
void RunObserver::diskLow(const DiskLow&) {}
void RunObserver::libraryBackupFailed(const QString&) {}

}  // namespace soramado
