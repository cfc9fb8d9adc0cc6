#pragma once

#include "playback/RecordingFolder.h"
#include "playback/ToolArguments.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

namespace soramado {

// How far past its slot + 10 % a stream whose playlist never ends is recorded before it is
// stopped.
inline constexpr std::chrono::milliseconds kEndlessMargin = std::chrono::seconds(60);

// One recording to make: what to record, where, and how to tell a good result.
struct RecordingRequest {
    enum class Existing {
        Replace,   // a finished recording takes the place of a file of the same name
        Numbered,  // ... or gets the first free "<name> (2).m4a", "<name> (3).m4a", ...
    };

    QString ffmpegPath;
    // ffprobe checks the finished file; empty: a reading of the file's MP4 boxes does.
    QString ffprobePath;
    QString streamUrl;
    QString directory;
    // The final name inside `directory`, already made safe (recordingFileName).
    QString fileName;
    // One -metadata key=value each, in order.
    QList<QPair<QString, QString>> tags;
    Existing existing = Existing::Replace;
    // The length of the episode's broadcast slot, when known. A stream is measured against its
    // own playlist, not against this: the slot only bounds a stream that never ends, and is
    // given back for the user.
    std::optional<double> slotSeconds;
    // The slot under its former name; slotSeconds wins when both are set.
    std::optional<double> expectedSeconds;
    // How long ffmpeg waits on a silent stream before it gives up.
    std::chrono::milliseconds ioTimeout = kStreamIoTimeout;
    // A stream whose playlist never ends is stopped, and fails, at the slot + 10 % + this...
    std::chrono::milliseconds endlessMargin = kEndlessMargin;
    // ... or after this when the slot is not known. No recording runs longer than this or
    // twice its stream's length, whichever is longer.
    std::chrono::milliseconds longestRecording = std::chrono::hours(6);

    std::optional<double> slot() const { return slotSeconds ? slotSeconds : expectedSeconds; }
};

// What ffmpeg's progress report says while it records.
struct RecordingProgress {
    double recordedSeconds = 0;
    double speed = 0;
};

struct RecordingOutcome {
    enum class Status {
        Recorded,    // the file is in place under filePath
        NotStarted,  // nothing ran: a bad stream address, no temporary file, no ffmpeg
        Failed,      // ffmpeg ran but the result was not kept
        Stopped,     // stopped on request; nothing kept
    };
    Status status = Status::NotStarted;
    // Recorded: the final file. Otherwise: the file that would have been written.
    QString filePath;
    // Why it was not recorded, for the user: "ffmpeg exited with status 1: <its last error>".
    QString reason;
    // ffmpeg itself could not be started (missing or not executable).
    bool execError = false;
    // The target folder was removed or renamed while recording: not the episode's fault, and no
    // file is where filePath says.
    bool folderGone = false;
    qint64 bytes = 0;
    // What the file holds, counted from its sound samples.
    double seconds = 0;
    // The stream's own length (the sum of its playlist's #EXTINF), when its playlist ends.
    std::optional<double> streamSeconds;
    // The broadcast slot of the request, for "stream 80 % of the broadcast slot".
    std::optional<double> slotSeconds;
};

// Records the stream into `directory` without ever harming what is there. ffmpeg writes into
// a private folder of that directory (RecordingFolder: mode 0700, locked while it records),
// reached through a descriptor, so no other process can put a link where it writes. The file
// takes its final name only when ffmpeg exits 0, reports no lost part of the stream, and the
// file holds audio as long as the stream: within 2 % (at least 0.05 s) of the sum of the
// playlist's #EXTINF when the playlist ends. A playlist that never ends is recorded up to the
// slot + 10 % + endlessMargin (longestRecording without a slot) and then fails. A failed
// run leaves a file of the final name as it was; a link of that name is replaced, never
// followed. With Numbered, the name is first cut so that " (999)" still fits.
// Blocks until the recording has ended. `onProgress`, when set, is called on this thread with
// ffmpeg's progress. When `stop` turns true, ffmpeg is ended and the result is Stopped.
RecordingOutcome recordStream(const RecordingRequest& request,
                              const std::function<void(const RecordingProgress&)>& onProgress = {},
                              const std::atomic_bool* stop = nullptr);

// What the user is told of a recording of `title` that was not kept.
QString recordingFailedMessage(const QString& title, const QString& reason);

}  // namespace soramado
