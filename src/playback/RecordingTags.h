#pragma once

#include <QString>

#include <atomic>

namespace soramado {

// The tags soramado writes into a recording (EpisodeFiling) and reads back, by ffmpeg's names.
struct RecordingTags {
    QString title;      // title: the episode's
    QString album;      // album: the series'
    QString date;       // date: the air day
    QString episodeId;  // episode_id: the feed's id of the episode
};

// What reading a recording's tags came to.
struct TagReading {
    enum class Outcome {
        Read,        // the tags the file holds; none may be there
        Unusable,    // neither its boxes nor ffprobe tell its tags: it stands for no recording
        Unreadable,  // not read now (an I/O error, ffprobe stuck, killed or missing): try again later
    };
    Outcome outcome = Outcome::Unreadable;
    RecordingTags tags;
    QString problem;  // why, when not Read
};

// readMp4Tags on the file, then, for a file whose tags it cannot tell, ffprobe at
// `ffprobePath` (empty: none), given 30 s; ffprobe is ended at once, and the file Unreadable,
// when `stop` turns true.
TagReading readRecordingTags(const QString& file, const QString& ffprobePath, const std::atomic_bool* stop = nullptr);

}  // namespace soramado
