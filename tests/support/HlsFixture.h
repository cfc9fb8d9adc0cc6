#pragma once

#include <QString>
#include <QTemporaryDir>

namespace soramado::test {

// An AAC audio stream as HLS, made at test time: a 440 Hz tone cut into MPEG-TS segments with
// a VOD playlist, in a temporary directory that a loopback server can serve.
class HlsFixture {
public:
    // Runs ffmpeg (from PATH, at most a minute); throws std::runtime_error when it fails.
    explicit HlsFixture(int seconds = 6, int segmentSeconds = 2);

    static constexpr const char* kPlaylistName = "stream.m3u8";

    QString directory() const { return dir_.path(); }
    int seconds() const { return seconds_; }
    // How many segment files the playlist names.
    int segmentCount() const;

private:
    QTemporaryDir dir_;
    int seconds_;
};

}  // namespace soramado::test
