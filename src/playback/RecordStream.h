#pragma once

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
    // When set, the finished file's length must lie within 5 % of it.
    std::optional<double> expectedSeconds;
    // How long ffmpeg waits on a silent stream before it gives up.
    std::chrono::milliseconds ioTimeout = kStreamIoTimeout;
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
    qint64 bytes = 0;
    double seconds = 0;
};

// Records the stream into `directory` without ever harming what is there: ffmpeg writes a new
// temporary file of that directory, made exclusively and never through a link, named
// "<name>.part-XXXXXX.m4a"; that file is renamed to its final name only when ffmpeg exits 0,
// reports no lost part of the stream, and the file holds audio (of the expected length, when
// one is given). Otherwise it is removed and a file of the final name stays as it was; a link
// of that name is replaced, never followed. Blocks until the recording has ended.
// `onProgress`, when set, is called on this thread with ffmpeg's progress. When `stop` turns
// true, ffmpeg is ended and the result is Stopped.
RecordingOutcome recordStream(const RecordingRequest& request,
                              const std::function<void(const RecordingProgress&)>& onProgress = {},
                              const std::atomic_bool* stop = nullptr);

// What the user is told of a recording of `title` that was not kept.
QString recordingFailedMessage(const QString& title, const QString& reason);

}  // namespace soramado
