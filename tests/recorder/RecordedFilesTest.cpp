// The scan of the target folder for recordings by their episode_id tag, with real files tagged
// by ffmpeg and read by ffprobe.
#include "library/Library.h"
#include "recorder/RecordedFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace soramado::test {
namespace {

// One second of tone as AAC in MP4, tagged with the episode's id as a recording is.
bool makeRecording(const QString& path, const QString& episodeId) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=1",
                                            "-c:a", "aac", "-metadata", "episode_id=" + episodeId, path});
    return ffmpeg.waitForFinished(30000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

TEST(RecordedFiles, WhatARecordingInProgressWritesIsNoRecording) {
    QTemporaryDir home;
    const QString music = home.filePath("Music");
    ASSERT_TRUE(QDir().mkpath(music + "/Series"));
    Library library = Library::open(home.filePath("library.sqlite3"));
    struct Case {
        const char* name;
        QString file;
        bool found;
    };
    // Playback's own rule for the temporary name, whatever case its six characters are in.
    const Case cases[] = {
        {"Recording", "Series/Episode 1.m4a", true},
        {"LowerCaseTemporary", "Series/Episode 2.part-a1b2c3.m4a", false},
        {"MixedCaseTemporary", "Series/Episode 3.part-Zz9Yy8.m4a", false},
        {"ShortSuffixIsANameLikeAnyOther", "Series/Episode 4.part-abc.m4a", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(makeRecording(QDir(music).filePath(c.file), QString::fromLatin1(c.name)));
    }
    const std::map<QString, FoundRecording> found =
        recordingsOnDisk(music, QStringLiteral("/usr/bin/ffprobe"), library).byEpisode;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto at = found.find(QString::fromLatin1(c.name));
        ASSERT_EQ(at != found.end(), c.found);
        if (c.found) {
            EXPECT_EQ(at->second.file, QDir(music).filePath(c.file));
        }
    }
}

}  // namespace
}  // namespace soramado::test
