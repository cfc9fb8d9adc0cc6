#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

namespace soramado {

enum class EpisodeState { Pending, Recording, Recorded, Failed, Skipped, Missed, Removed };

// "pending", "recording", "recorded", "failed", "skipped", "missed", "removed": the words stored
// and shown. Missed: it left the catalogue before it could be recorded. Removed: it was recorded
// and its file deleted since (by keeping, or by its user); it is not recorded again.
QString stateName(EpisodeState state);
std::optional<EpisodeState> stateFromName(const QString& name);

// What the feeds say of an episode, noted the first time a watch run sees it.
struct EpisodeInfo {
    QString id;  // the aa_contents_id, else the stream URL
    QString seriesTitle;
    QString siteId;
    QString cornerSiteId;
    QString episodeTitle;
    QString airDate;  // as the feed gives it
    QString streamUrl;

    bool operator==(const EpisodeInfo&) const = default;
};

// One row of the library: the episode and what became of it. Times are UTC.
struct EpisodeEntry {
    EpisodeInfo info;
    EpisodeState state = EpisodeState::Pending;
    // Tries that counted: the ones that failed by the episode's own fault, and the one that
    // recorded it. Tries that failed for another cause (no network, a full disk, a stop) are
    // not counted.
    int attempts = 0;
    QString lastError;  // empty when none
    QString file;       // the recording, once recorded
    QDateTime firstSeen;
    std::optional<QDateTime> lastAttempt;
    std::optional<QDateTime> recordedAt;
    std::optional<qint64> bytes;
    std::optional<double> seconds;
    // What the stream announced, and the broadcast's slot, for a recording that knew them.
    std::optional<double> streamSeconds;
    std::optional<double> slotSeconds;
    // When the last counted failure happened; the next try waits from there.
    std::optional<QDateTime> lastFailure;
    // When a run noticed that it had left the catalogue unrecorded.
    std::optional<QDateTime> missedAt;
    // When its recording was deleted, for a removed one.
    std::optional<QDateTime> removedAt;

    // Pending or failed, and its back-off over at `now`.
    bool isDue(const QDateTime& now) const;
    // Still to be recorded: pending, being recorded, or failed and to be tried again.
    bool awaitsRecording() const;

    bool operator==(const EpisodeEntry&) const = default;
};

// How long after its last counted failure an episode waits before it is tried again: the next
// run after the first failure, then at least 6 h, 12 h, and 24 h after each further one. There
// is no last try: an episode is tried for as long as the catalogue offers it.
std::chrono::hours retryDelay(int countedFailures);

// One failed try and why, kept for the history of a missed episode.
struct FailedTry {
    QDateTime at;
    QString reason;
    bool counted = true;
};

}  // namespace soramado
