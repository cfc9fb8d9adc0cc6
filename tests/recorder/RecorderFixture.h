#pragma once

#include "CatalogueHomeFixture.h"
#include "feed/SilentTrafficLog.h"
#include "recorder/RecorderSetup.h"
#include "recorder/RunObserver.h"
#include "session/CatalogueSession.h"

#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace soramado::test {

// Every event a run told, one line each ("recorded 0: Jazz Night 1"), with the thread it came
// on; progress is only counted.
class EventLog : public RunObserver {
public:
    std::vector<std::string> lines() const;
    // The threads the recordings' events came on.
    std::vector<std::thread::id> recordingThreads() const;
    int progressCount() const;
    std::vector<MissedEpisode> missed() const;

    void subscriptionPassedOver(const QString& path, const BadSubscription& line) override;
    void waitingForLock(const QString& busyMessage) override;
    void leftoversRemoved(const QStringList& paths) override;
    void seriesUnreadable(const SeriesFailure& failure) override;
    void episodesMissed(const std::vector<MissedEpisode>& missed) override;
    void episodeNotFound(const QString& id) override;
    void alreadyRecorded(const CatalogueEpisode& episode, const QString& file) override;
    void recordingStarted(int slot, const CatalogueEpisode& episode) override;
    void recordingProgress(int slot, const RecordingProgress& progress) override;
    void recorded(int slot, const CatalogueEpisode& episode, const RecordingOutcome& outcome) override;
    void recordingFailed(int slot, const CatalogueEpisode& episode, FailureCause cause, const QString& reason) override;
    void recordingStopped(int slot, const CatalogueEpisode& episode) override;
    void recordingUnnoted(const CatalogueEpisode& episode, const QString& file, const QString& error,
                          bool final) override;
    void everyTryFailedAlike() override;
    // "alert no-good-run", "alert keyword-silent: Jazz"
    void alertsRaised(const std::vector<Alert>& alerts) override;
    void libraryRestored(const LibraryRestore& restore) override;
    void recordingsRemoved(const std::vector<RemovedRecording>& removed) override;
    void recordingNotDeleted(const UndeletedRecording& recording) override;
    void episodesRepublished(const std::vector<RepublishedEpisode>& republished) override;
    void diskLow(const DiskLow& low) override;
    void libraryBackupFailed(const QString& error) override;

private:
    void add(const QString& line, bool fromARecording = false);

    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::vector<std::thread::id> recordingThreads_;
    std::vector<MissedEpisode> missed_;
    int progress_ = 0;
};

// The recorder run in this process against a loopback catalogue, with its own subscriptions,
// library and music folder in a temporary home (CatalogueHomeFixture), real ffmpeg and ffprobe.
class RecorderFixture : public CatalogueHomeFixture {
protected:
    RecorderSetup setup() const;
    CatalogueSession session();
    void follow(const QStringList& keywords) const;
    // The library's row of the episode with this title.
    std::optional<EpisodeEntry> entryTitled(const QString& title) const;
    // ラジオ英会話 (SITE1) with episodes "英会話 first" to "英会話 last", one a day from
    // 2026-12-01, newest first as the feed lists them.
    static FakeSeries dailyEikaiwa(int first, int last);
    // The "started" lines of a run's events.
    static std::vector<std::string> startedLines(const EventLog& log);

    SilentTrafficLog trafficLog_;
};

}  // namespace soramado::test
