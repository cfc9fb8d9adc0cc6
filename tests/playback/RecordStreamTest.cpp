// The recording core against stand-in ffmpeg scripts that fail in the ways a real run can:
// whatever happens, a file of the final name keeps its bytes and no temporary file is left.
#include "playback/AudioCheck.h"
#include "playback/RecordStream.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace soramado {
namespace {

using Status = RecordingOutcome::Status;

// The earlier recording under the final name; every failing or refused run must leave these bytes
// unchanged.
const QByteArray kGoodBytes = "an earlier recording that must survive";
const QString kUrl = QStringLiteral("http://127.0.0.1:9/stream.m3u8");

// A directory holding "T.m4a" with known bytes, and a stand-in ffmpeg script beside it.
class StandInRecording {
public:
    // T.m4a goes into work_ and the script into tools_, so the script never shows up in entries().
    explicit StandInRecording(const QByteArray& script) {
        QFile good(work_.filePath("T.m4a"));
        if (good.open(QIODevice::WriteOnly)) good.write(kGoodBytes);
        QFile program(tools_.filePath("ffmpeg"));
        if (program.open(QIODevice::WriteOnly)) {
            // The output file is the last argument.
            program.write("#!/bin/sh\nfor out; do :; done\n" + script + "\n");
            // Owner-only read, write and execute; without the execute bit the script could not be
            // started.
            program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }

    RecordingRequest request() const {
        RecordingRequest r;
        r.ffmpegPath = tools_.filePath("ffmpeg");
        r.streamUrl = kUrl;
        r.directory = work_.path();
        r.fileName = QStringLiteral("T.m4a");
        r.tags = {{QStringLiteral("title"), QStringLiteral("T")}};
        return r;
    }
    QByteArray goodFile() const {
        QFile good(work_.filePath("T.m4a"));
        return good.open(QIODevice::ReadOnly) ? good.readAll() : QByteArray();
    }
    QStringList entries() const {
        // Hidden entries are listed too, so a leftover dot-named temporary folder or file makes
        // the comparison with {"T.m4a"} fail.
        return QDir(work_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private:
    // Both directories, and everything in them, go when the object is destroyed.
    QTemporaryDir work_;
    QTemporaryDir tools_;
};

struct FailingRun {
    const char* label;
    QByteArray script;
    QString reason;
};

// gtest names each case by its label instead of printing the whole struct.
void PrintTo(const FailingRun& c, std::ostream* os) { *os << c.label; }

class FailingRuns : public ::testing::TestWithParam<FailingRun> {};

TEST_P(FailingRuns, KeepTheEarlierFileAndSayWhy) {
    StandInRecording run(GetParam().script);
    const RecordingOutcome outcome = recordStream(run.request());
    EXPECT_EQ(outcome.status, Status::Failed);
    EXPECT_EQ(outcome.reason, GetParam().reason);
    EXPECT_EQ(run.goodFile(), kGoodBytes);
    // Exactly one entry is expected: no partial output, temporary file or folder may survive a
    // failure.
    EXPECT_EQ(run.entries(), QStringList{"T.m4a"});
}

// The expected reasons follow one pattern: the exit status, then a log line that keeps its
// bracketed component up to " @ " and drops the address and level tag. For example, "[ipod @
// 0x...] [error] Error writing trailer..." becomes "ipod: Error writing trailer...". With status
// 0, a warning of a lost segment or playlist still makes a failure that names that line, and 44
// bytes of '0' characters are not taken for an MP4 file.
INSTANTIATE_TEST_SUITE_P(
    Ends, FailingRuns,
    ::testing::Values(
        // An error line wins over the warnings before it.
        FailingRun{"ExitStatusWithItsLastError",
                   "printf 'x' > \"$out\"\n"
                   "echo '[hls @ 0x55d5733eb100] [warning] Opening again' >&2\n"
                   "echo '[ipod @ 0x55d5733eb100] [error] Error writing trailer: No space left on device' >&2\n"
                   "echo '[hls @ 0x55d5733eb100] [warning] Skipping' >&2\nexit 1",
                   "ffmpeg exited with status 1: ipod: Error writing trailer: No space left on device"},
        FailingRun{"ExitStatusWithAnUntaggedLine", "echo 'Conversion failed!' >&2\nexit 69",
                   "ffmpeg exited with status 69: Conversion failed!"},
        FailingRun{"ExitStatusWithoutLog", "exit 1", "ffmpeg exited with status 1"},
        FailingRun{"KilledMidRun", "printf 'half a file' > \"$out\"\nkill -KILL $$", "ffmpeg was ended by signal 9"},
        FailingRun{"SegmentLostButStatusZero",
                   "printf 'x' > \"$out\"\n"
                   "echo '[http @ 0x55d5733eb100] [warning] HTTP error 404 File not found' >&2\n"
                   "echo '[hls @ 0x55d57338ca00] [warning] Failed to open segment 2 of playlist 0' >&2\nexit 0",
                   "ffmpeg lost part of the stream: http: HTTP error 404 File not found"},
        FailingRun{"PlaylistLostButStatusZero",
                   "echo '[hls @ 0x55d57338ca00] [warning] Failed to reload playlist 0' >&2\nexit 0",
                   "ffmpeg lost part of the stream: hls: Failed to reload playlist 0"},
        // The texts of ffmpeg 5.1's http and hls demuxer for a segment cut short, and for a
        // live playlist that moved on before its segments were fetched.
        FailingRun{"SegmentCutShortButStatusZero",
                   "echo '[http @ 0x55d5733eb100] [error] Stream ends prematurely at 100, should be 18236' >&2\nexit 0",
                   "ffmpeg lost part of the stream: http: Stream ends prematurely at 100, should be 18236"},
        FailingRun{
            "SegmentsExpiredButStatusZero",
            "echo '[hls @ 0x55d57338ca00] [warning] skipping 3 segments ahead, expired from playlists' >&2\nexit 0",
            "ffmpeg lost part of the stream: hls: skipping 3 segments ahead, expired from playlists"},
        FailingRun{"NothingWritten", "exit 0", "the file holds no audio"},
        FailingRun{"ComponentWithCommas",
                   "echo '[mov,mp4,m4a,3gp,3g2,mj2 @ 0x5555] [error] moov atom not found' >&2\nexit 1",
                   "ffmpeg exited with status 1: mov,mp4,m4a,3gp,3g2,mj2: moov atom not found"},
        FailingRun{"FortyFourBytes", "printf '%044d' 0 > \"$out\"\nexit 0", "the file is cut off or not an MP4 file"}));

TEST(RecordStream, UnsafeAddressesStartNothing) {
    for (const QString& url : {QString(), QStringLiteral("-i"), QStringLiteral("tcp://0.0.0.0:9000?listen=1"),
                               QStringLiteral("http://127.0.0.1/x.m3u8\r\nX-Injected: 1")}) {
        SCOPED_TRACE(url.toStdString());
        // Each address is refused with NotStarted before anything is written, so the folder must
        // still hold only T.m4a.
        StandInRecording run("touch \"$out.ran\"");
        RecordingRequest request = run.request();
        request.streamUrl = url;
        const RecordingOutcome outcome = recordStream(request);
        EXPECT_EQ(outcome.status, Status::NotStarted);
        EXPECT_EQ(outcome.reason, QStringLiteral("the stream address is not an http or https URL"));
        EXPECT_EQ(run.entries(), QStringList{"T.m4a"});
    }
}

TEST(RecordStream, HiddenOrSpecialFileNamesAreRefused) {
    // Dot-led names, "..", a non-.m4a extension and the empty name are each refused before
    // anything is written.
    for (const QString& name : {QStringLiteral(".m4a"), QStringLiteral(".hidden.m4a"), QStringLiteral(".."),
                                QStringLiteral("T.mp3"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        StandInRecording run("touch \"$out.ran\"");
        RecordingRequest request = run.request();
        request.fileName = name;
        EXPECT_EQ(recordStream(request).status, Status::NotStarted);
        EXPECT_EQ(run.entries(), QStringList{"T.m4a"});
    }
}

TEST(RecordStream, ProgressComesFromFfmpegsReport) {
    StandInRecording run(
        "printf 'out_time_us=1500000\\nspeed=2.5x\\nprogress=continue\\n"
        "out_time_us=3000000\\nspeed= 3x\\nprogress=end\\n'\nexit 1");
    std::vector<std::pair<double, double>> seen;
    const RecordingOutcome outcome =
        recordStream(run.request(), [&](const RecordingProgress& p) { seen.emplace_back(p.recordedSeconds, p.speed); });
    // Progress still reaches the callback even though the run then fails with status 1.
    EXPECT_EQ(outcome.status, Status::Failed);
    EXPECT_EQ(seen, (std::vector<std::pair<double, double>>{{1.5, 2.5}, {3.0, 3.0}}));
}

TEST(RecordStream, StopEndsFfmpegAndKeepsNothing) {
    // The stand-in writes, then waits as a recording of a long stream would.
    StandInRecording run("printf 'partial' > \"$out\"\nexec sleep 60");
    std::atomic_bool stop{false};
    // exec in the script makes sleep replace the shell, so the process recordStream started is the
    // one sleeping. recordStream runs on its own thread, with no progress callback and with the
    // stop flag.
    auto outcome = std::async(std::launch::async, [&] { return recordStream(run.request(), {}, &stop); });
    // 300 ms lets the script write 'partial' before the stop is raised.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop = true;
    // 20 s is far below the script's 60 s sleep, so a ready result means the stop ended the run.
    ASSERT_EQ(outcome.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(outcome.get().status, Status::Stopped);
    // The partial output is dropped, and the earlier T.m4a keeps its bytes.
    EXPECT_EQ(run.goodFile(), kGoodBytes);
    EXPECT_EQ(run.entries(), QStringList{"T.m4a"});
}

TEST(AudioCheck, FfprobeIsTakenFromBesideFfmpeg) {
    QTemporaryDir dir;
    // No ffprobe beside the path gives an empty string, and so does an ffprobe without the execute
    // bit; only after chmod is its path returned. A bare program name with no folder also gives an
    // empty string.
    EXPECT_EQ(ffprobeBeside(dir.filePath("ffmpeg")), QString());
    QFile probe(dir.filePath("ffprobe"));
    ASSERT_TRUE(probe.open(QIODevice::WriteOnly));
    probe.close();
    EXPECT_EQ(ffprobeBeside(dir.filePath("ffmpeg")), QString()) << "not executable";
    probe.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(ffprobeBeside(dir.filePath("ffmpeg")), dir.filePath("ffprobe"));
    EXPECT_EQ(ffprobeBeside(QStringLiteral("ffmpeg")), QString()) << "a program looked up in PATH";
}

}  // namespace
}  // namespace soramado
