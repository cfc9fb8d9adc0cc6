#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace soramado {

// A watch run gives an episode this many tries; after that it stays failed until a person acts.
inline constexpr int kMaxRecordingAttempts = 3;

enum class EpisodeState { Pending, Recording, Recorded, Failed, Skipped };

// "pending", "recording", "recorded", "failed", "skipped": the words stored and shown.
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
};

// One row of the library: the episode and what became of it. Times are UTC.
struct EpisodeEntry {
    EpisodeInfo info;
    EpisodeState state = EpisodeState::Pending;
    int attempts = 0;
    QString lastError;  // empty when none
    QString file;       // the recording, once recorded
    QDateTime firstSeen;
    std::optional<QDateTime> lastAttempt;
    std::optional<QDateTime> recordedAt;
    std::optional<qint64> bytes;
    std::optional<double> seconds;

    // Not yet recorded nor skipped, and tries left. A row still "recording" was left so by a
    // run that died; its try counts.
    bool wantsRecording() const;
};

}  // namespace soramado
