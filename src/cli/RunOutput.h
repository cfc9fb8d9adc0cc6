#pragma once

#include "cli/CliContext.h"
#include "cli/ProgressBoard.h"
#include "recorder/RunObserver.h"

#include <QString>

namespace soramado::cli {

// A run's events as the command line shows them: each recording's progress and end on standard
// output through the ProgressBoard (nothing there with `quiet`), every message on standard
// error, and missed episodes told to the desktop too. Outside text never drives the terminal.
class RunOutput : public RunObserver {
public:
    // `heldBackAdvice` ends the line that says an episode was held back.
    RunOutput(CliContext& context, bool quiet, QString heldBackAdvice = QString());

    void subscriptionPassedOver(const QString& path, const BadSubscription& line) override;
    void waitingForLock(const QString& busyMessage) override;
    void leftoversRemoved(const QStringList& paths) override;
    void seriesUnreadable(const SeriesFailure& failure) override;
    void episodesMissed(const std::vector<MissedEpisode>& missed) override;
    void episodeNotFound(const QString& id) override;
    void alreadyRecorded(const CatalogueEpisode& episode, const QString& file) override;
    void recordingUnread(const UnreadRecording& file) override;
    void recordingUnusable(const UnreadRecording& file) override;
    void episodeHeldBack(const CatalogueEpisode& episode, const UnreadRecording& file) override;
    void recordingStarted(int slot, const CatalogueEpisode& episode) override;
    void recordingProgress(int slot, const RecordingProgress& progress) override;
    void recorded(int slot, const CatalogueEpisode& episode, const RecordingOutcome& outcome) override;
    void recordingFailed(int slot, const CatalogueEpisode& episode, FailureCause cause, const QString& reason) override;
    void recordingStopped(int slot, const CatalogueEpisode& episode) override;
    void recordingUnnoted(const CatalogueEpisode& episode, const QString& file, const QString& error,
                          bool final) override;
    void everyTryFailedAlike() override;
    void alertsRaised(const std::vector<Alert>& alerts) override;
    void libraryRestored(const LibraryRestore& restore) override;
    void recordingsRemoved(const std::vector<RemovedRecording>& removed) override;
    void recordingNotDeleted(const UndeletedRecording& recording) override;
    void episodesRepublished(const std::vector<RepublishedEpisode>& republished) override;
    void diskLow(const DiskLow& low) override;
    void libraryBackupFailed(const QString& error) override;

private:
    // One line on standard error, after "soramado-cli: ".
    void say(const QString& message);

    CliContext& context_;
    bool quiet_;
    QString heldBackAdvice_;
    ProgressBoard board_;
};

}  // namespace soramado::cli
