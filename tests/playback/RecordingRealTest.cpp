// ffmpeg recording an AAC stream that 127.0.0.1 serves as HLS, with the arguments the
// program builds.
#include "playback/RecordingFileName.h"
#include "playback/RecordingThread.h"
#include "playback/ToolArguments.h"
#include "playback/ToolRun.h"

#include "AudioProbe.h"
#include "LoopbackHls.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

namespace soramado {
namespace {

using namespace std::chrono_literals;
using test::LoopbackHls;

// Recordings land in the current directory: each test gets a fresh one.
class RecordingReal : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(workDir_.isValid());
        previous_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(workDir_.path()));
    }
    void TearDown() override { QDir::setCurrent(previous_); }

    QTemporaryDir workDir_;
    QString previous_;
};

void expectRecording(const QString& title, int seconds) {
    const QString file = recordingFileName(title);
    ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
    const test::AudioProbe found = test::probeAudio(file);
    EXPECT_EQ(found.codec, "aac");
    EXPECT_NEAR(found.seconds, seconds, 0.5);
    EXPECT_EQ(found.title, title);
}

TEST_F(RecordingReal, RecordsTheStreamAndASecondRecordingOverwritesIt) {
    // The title needs shortening, and keeps quotes and separators in its tag.
    const QString title = QStringLiteral("特集 \"朝/夕\": ") + QString(300, QChar(0x3042));
    LoopbackHls longer(6);
    ASSERT_TRUE(RunToolHidden(QStringLiteral("ffmpeg"), recordArgs(longer.playlistUrl(), title)));
    expectRecording(title, 6);

    LoopbackHls shorter(3);
    ASSERT_TRUE(RunToolHidden(QStringLiteral("ffmpeg"), recordArgs(shorter.playlistUrl(), title)));
    expectRecording(title, 3);
    EXPECT_EQ(QDir(workDir_.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(RecordingReal, TitleStartingWithADashIsAFileNotAnOption) {
    const QString title = QStringLiteral("-f null");
    LoopbackHls hls(2);
    ASSERT_TRUE(RunToolHidden(QStringLiteral("ffmpeg"), recordArgs(hls.playlistUrl(), title)));
    EXPECT_EQ(QDir(workDir_.path()).entryList(QDir::Files), QStringList{"-f null.m4a"});
    expectRecording(title, 2);
}

TEST_F(RecordingReal, TwoRecordingsAtOnceBothFinish) {
    LoopbackHls hls(4);
    std::promise<void> firstDone, secondDone;
    auto first = firstDone.get_future();
    auto second = secondDone.get_future();
    std::atomic<int> execErrors{0};
    StartRecordingThread(QStringLiteral("ffmpeg"), recordArgs(hls.playlistUrl(), "first"),
                         {[&] { ++execErrors; }, [&] { firstDone.set_value(); }});
    StartRecordingThread(QStringLiteral("ffmpeg"), recordArgs(hls.playlistUrl(), "second"),
                         {[&] { ++execErrors; }, [&] { secondDone.set_value(); }});
    ASSERT_EQ(first.wait_for(60s), std::future_status::ready);
    ASSERT_EQ(second.wait_for(60s), std::future_status::ready);
    EXPECT_EQ(execErrors.load(), 0);
    expectRecording("first", 4);
    expectRecording("second", 4);
}

}  // namespace
}  // namespace soramado
