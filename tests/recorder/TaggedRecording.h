#pragma once

#include <QProcess>
#include <QString>

namespace soramado::test {

// One second of tone as AAC in MP4, made by ffmpeg and tagged with the episode's id as a
// recording is.
inline bool makeRecording(const QString& path, const QString& episodeId) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=1",
                                            "-c:a", "aac", "-metadata", "episode_id=" + episodeId, path});
    return ffmpeg.waitForFinished(30000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

}  // namespace soramado::test
