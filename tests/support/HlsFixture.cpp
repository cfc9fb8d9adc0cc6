/*
 * Makes a short HLS audio stream on disk for tests by running ffmpeg once in the constructor. The
 * output goes into the fixture's own temporary directory. segmentCount reads the playlist back to
 * check that segments were written, and the constructor throws if none were.
 */
#include "HlsFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <stdexcept>

namespace soramado::test {

HlsFixture::HlsFixture(int seconds, int segmentSeconds) : seconds_(seconds) {
    if (!dir_.isValid()) throw std::runtime_error("HlsFixture: no temporary directory");
    QProcess ffmpeg;
    // stderr is merged into the output read below, so ffmpeg's error text reaches the exception.
    // With stdin set to the null device, ffmpeg can never wait for input.
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.setStandardInputFile(QProcess::nullDevice());
    // A lavfi sine source of `seconds` length is encoded to AAC. hls_list_size 0 keeps every
    // segment in the VOD playlist instead of a sliding window.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-nostdin",
                  "-loglevel",
                  "error",
                  "-f",
                  "lavfi",
                  "-i",
                  QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds),
                  "-c:a",
                  "aac",
                  "-b:a",
                  "64k",
                  "-f",
                  "hls",
                  "-hls_time",
                  QString::number(segmentSeconds),
                  "-hls_list_size",
                  "0",
                  "-hls_playlist_type",
                  "vod",
                  "-hls_segment_type",
                  "mpegts",
                  "-hls_segment_filename",
                  dir_.filePath(QStringLiteral("segment%03d.ts")),
                  dir_.filePath(QLatin1String(kPlaylistName))});
    // A timeout, a crash, or a nonzero exit code all count as failure; the process is killed and
    // reaped before the throw.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        ffmpeg.kill();
        ffmpeg.waitForFinished(5000);
        throw std::runtime_error("HlsFixture: ffmpeg failed: " + ffmpeg.readAll().toStdString());
    }
    if (segmentCount() == 0) throw std::runtime_error("HlsFixture: ffmpeg wrote no segments");
}

int HlsFixture::segmentCount() const {
    QFile playlist(dir_.filePath(QLatin1String(kPlaylistName)));
    if (!playlist.open(QIODevice::ReadOnly)) return 0;
    int count = 0;
    // Each playlist line ending in ".ts", after trimming, counts as one segment; tags and blank
    // lines are skipped. A missing playlist gives 0.
    for (const QByteArray& line : playlist.readAll().split('\n'))
        if (line.trimmed().endsWith(".ts")) ++count;
    return count;
}

}  // namespace soramado::test
