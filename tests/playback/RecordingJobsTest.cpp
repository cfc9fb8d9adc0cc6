// Recordings that an owner starts, stops and waits for: real ffmpeg on HLS served from
// 127.0.0.1, held mid-stream by a server that stops answering after the first segment.
#include "LoopbackHls.h"
#include "ProcessTable.h"
#include "playback/RecordingFileName.h"
#include "playback/RecordingJobs.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <utility>
#include <vector>

namespace soramado {
namespace {

using namespace std::chrono_literals;
using test::LoopbackHls;
using test::processesMentioning;
using test::waitFor;
using Status = RecordingOutcome::Status;

// Names the status for report lines; "?" covers any value outside the four cases.
const char* statusName(Status status) {
    switch (status) {
    case Status::Recorded: return "Recorded";
    case Status::NotStarted: return "NotStarted";
    case Status::Failed: return "Failed";
    case Status::Stopped: return "Stopped";
    }
    return "?";
}

// What the jobs reported, in the order it came: "<title>: <status> <reason>".
class Reports {
public:
    // Both callbacks capture `this`, so a Reports object must outlive the jobs that call it. In
    // the fixture it does, because each test's RecordingJobs is a local that is destroyed first.
    RecordingCallbacks callbacksFor(const QString& title) {
        RecordingCallbacks callbacks;
        callbacks.execError = [this, title] { add(title, QStringLiteral("exec error")); };
        callbacks.finished = [this, title](const RecordingOutcome& outcome) {
            add(title, QString::fromLatin1(statusName(outcome.status)) + QStringLiteral(" ") + outcome.reason);
        };
        return callbacks;
    }
    // Returns a copy taken under the lock, so the test can read while jobs are still reporting.
    QStringList lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    void add(const QString& title, const QString& what) {
        std::lock_guard lock(mutex_);
        lines_.append(title + QStringLiteral(": ") + what);
    }
    mutable std::mutex mutex_;
    QStringList lines_;
};

// Each line is the status name, a space, then the reason. A stop reports "stopped"; a success has
// an empty reason, which leaves the trailing space.
const QString kStopped = QStringLiteral("Stopped stopped");
const QString kRecorded = QStringLiteral("Recorded ");

class RecordingJobsTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    // 8 seconds of stream, in the default 2-second segments.
    LoopbackHls hls{8};
    Reports reports;

    RecordingRequest request(const QString& title) const {
        RecordingRequest request;
        // Found through PATH; empty when no ffmpeg is installed there.
        request.ffmpegPath = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        request.streamUrl = hls.playlistUrl();
        request.directory = folder.path();
        // recordingFileName("T") gives "T.m4a", the form the entry checks expect.
        request.fileName = recordingFileName(title);
        return request;
    }
    QStringList entries() const {
        return QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    // ffmpegs reading this test's stream (its address names a port of its own), seen from outside.
    int ffmpegsRunning() const { return int(processesMentioning(hls.playlistUrl().toUtf8()).size()); }
    // True once `count` ffmpegs are held at the stalled segment with their temporary files made.
    bool waitUntilRecording(int count) const {
        // With one job, segment 0 served and segment 1 held make two .ts requests, hence count +
        // 1.
        return waitFor([&] { return ffmpegsRunning() == count && hls.segmentRequests() >= count + 1; }, 30s);
    }
};

TEST_F(RecordingJobsTest, StopAllEndsFfmpegAndLeavesTheFolderAsItWas) {
    {
        QFile earlier(folder.filePath("T.m4a"));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier recording");
    }
    hls.stallSegmentsFrom(1);
    RecordingJobs jobs;
    jobs.start(request("T"), reports.callbacksFor("T"));
    ASSERT_TRUE(waitUntilRecording(1));
    EXPECT_EQ(jobs.unfinished(), 1u);
    // T.m4a plus the private folder in which ffmpeg writes while it runs.
    ASSERT_EQ(entries().size(), 2) << entries().join(", ").toStdString();  // ffmpeg's private folder too

    // stopAll asks every job to stop, and wait blocks until each has reported; the earlier T.m4a
    // must come through unchanged.
    jobs.stopAll();
    jobs.wait();
    EXPECT_EQ(reports.lines(), QStringList{"T: " + kStopped});
    EXPECT_EQ(jobs.unfinished(), 0u);
    EXPECT_EQ(ffmpegsRunning(), 0);
    EXPECT_EQ(entries(), QStringList{"T.m4a"});
    QFile earlier(folder.filePath("T.m4a"));
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "an earlier recording");
}

TEST_F(RecordingJobsTest, BeyondTheLimitJobsWaitTheirTurnAndAStopReachesThemToo) {
    hls.stallSegmentsFrom(1);
    // Only one job runs at a time, so B waits behind A and both count as unfinished.
    RecordingJobs jobs(1);
    jobs.start(request("A"), reports.callbacksFor("A"));
    jobs.start(request("B"), reports.callbacksFor("B"));
    ASSERT_TRUE(waitUntilRecording(1));
    EXPECT_EQ(jobs.unfinished(), 2u);

    jobs.stopAll();
    jobs.wait();
    // B never ran: it ends as stopped without an ffmpeg of its own.
    EXPECT_EQ(reports.lines(), (QStringList{"A: " + kStopped, "B: " + kStopped}));
    // One playlist fetch in all: only A's ffmpeg ever ran.
    EXPECT_EQ(hls.playlistRequests(), 1);
    EXPECT_TRUE(entries().isEmpty()) << entries().join(", ").toStdString();

    // A job started after the stop runs as usual.
    hls.resumeSegments();
    // C runs after the stop and is expected to finish as Recorded, with C.m4a in place.
    jobs.start(request("C"), reports.callbacksFor("C"));
    jobs.wait();
    EXPECT_EQ(reports.lines(), (QStringList{"A: " + kStopped, "B: " + kStopped, "C: " + kRecorded}));
    EXPECT_EQ(entries(), QStringList{"C.m4a"});
}

TEST_F(RecordingJobsTest, AJobDeclinedAtItsTurnEndsStoppedWithoutRunningAndWaitForIsBounded) {
    hls.stallSegmentsFrom(1);
    RecordingJobs jobs(1);
    jobs.start(request("A"), reports.callbacksFor("A"));
    RecordingCallbacks declined = reports.callbacksFor("B");
    std::atomic_int asked{0};
    // Returning false declines the job; the counter shows when and how often B was asked.
    declined.starting = [&asked] {
        ++asked;
        return false;
    };
    jobs.start(request("B"), std::move(declined));
    ASSERT_TRUE(waitUntilRecording(1));
    // A is held at the stalled segment: a bounded wait gives up and leaves everything running.
    EXPECT_FALSE(jobs.waitFor(50ms));
    // Both jobs still count as unfinished after the bounded wait gives up.
    EXPECT_EQ(jobs.unfinished(), 2u);
    EXPECT_EQ(asked, 0) << "B is asked only when its turn comes";

    hls.resumeSegments();
    // Once A finishes, B is asked exactly once, declines, and ends Stopped with no ffmpeg and no
    // file.
    EXPECT_TRUE(jobs.waitFor(60s));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(reports.lines(), (QStringList{"A: " + kRecorded, "B: " + kStopped}));
    EXPECT_EQ(hls.playlistRequests(), 1) << "B never started an ffmpeg";
    EXPECT_EQ(entries(), QStringList{"A.m4a"});
}

TEST_F(RecordingJobsTest, WithoutAnExecErrorCallbackFinishedHearsThatFfmpegCannotStart) {
    RecordingRequest missing = request("A");
    missing.ffmpegPath = folder.filePath("no-ffmpeg-here");
    RecordingCallbacks callbacks = reports.callbacksFor("A");
    // With execError cleared, `finished` is expected to report the failed start as NotStarted.
    callbacks.execError = nullptr;
    RecordingJobs jobs;
    jobs.start(missing, std::move(callbacks));
    jobs.wait();
    EXPECT_EQ(reports.lines(), QStringList{"A: NotStarted ffmpeg cannot be started"});
    EXPECT_TRUE(entries().isEmpty()) << entries().join(", ").toStdString();
}

TEST_F(RecordingJobsTest, TheOwnerGoingStopsAndJoinsItsRecordings) {
    hls.stallSegmentsFrom(1);
    {
        // Leaving this scope destroys jobs, which must stop both ffmpegs and deliver both reports
        // before the destructor returns.
        RecordingJobs jobs;
        jobs.start(request("A"), reports.callbacksFor("A"));
        jobs.start(request("B"), reports.callbacksFor("B"));
        ASSERT_TRUE(waitUntilRecording(2));
    }
    QStringList lines = reports.lines();
    // The two reports are sorted first, so the check does not depend on which of A and B reports
    // first.
    lines.sort();
    EXPECT_EQ(lines, (QStringList{"A: " + kStopped, "B: " + kStopped}));
    EXPECT_EQ(ffmpegsRunning(), 0);
    EXPECT_TRUE(entries().isEmpty()) << entries().join(", ").toStdString();
}

}  // namespace
}  // namespace soramado
