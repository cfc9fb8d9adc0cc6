// ffmpeg recording an AAC stream that 127.0.0.1 serves as HLS, through the recording core:
// good runs put the file in place, bad ones leave what was there byte for byte.
#include "AudioProbe.h"
#include "LoopbackHls.h"
#include "common/SystemError.h"
#include "playback/AudioCheck.h"
#include "playback/RecordStream.h"
#include "playback/RecordingFileName.h"
#include "playback/RecordingThread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <future>

namespace soramado {
namespace {

using namespace std::chrono_literals;
using test::LoopbackHls;
using Status = RecordingOutcome::Status;

// QStandardPaths::findExecutable searches PATH and returns an empty string when ffmpeg is not
// there, so every request built below would then carry an empty ffmpeg path.
QString ffmpegPath() { return QStandardPaths::findExecutable(QStringLiteral("ffmpeg")); }

// Builds the request each test starts from. The file name comes from the title through
// recordingFileName, and the title is also the only tag written. Tests change single fields
// afterwards (existing, slotSeconds, ioTimeout, ffprobePath) before they call recordStream.
RecordingRequest requestFor(const QString& url, const QString& title, const QString& directory) {
    RecordingRequest request;
    request.ffmpegPath = ffmpegPath();
    // ffprobe is found through the ffmpeg path, so the recording check uses the ffprobe that
    // ffprobeBeside derives from the ffmpeg found on PATH.
    request.ffprobePath = ffprobeBeside(request.ffmpegPath);
    request.streamUrl = url;
    request.directory = directory;
    request.fileName = recordingFileName(title);
    request.tags = {{QStringLiteral("title"), title}};
    return request;
}

// A missing or unreadable file reads as empty bytes. A comparison against a good file's bytes then
// fails plainly instead of stopping the test.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden and system entries are listed too, so a leftover dot-named temporary file or folder of
// the recording core counts against the checks that expect a single entry.
QStringList entries(const QString& directory) {
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// ASSERT_TRUE here returns only from this helper. When the file is missing, the probe is skipped,
// and the caller's own checks still run. The length may differ by half a second, because segment
// edges do not fall exactly on whole seconds.
void expectRecording(const QString& file, const QString& title, int seconds) {
    ASSERT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
    const test::AudioProbe found = test::probeAudio(file);
    EXPECT_EQ(found.codec, "aac");
    EXPECT_NEAR(found.seconds, seconds, 0.5);
    EXPECT_EQ(found.title, title);
}

// Each test gets its own temporary directory, which is removed with the fixture. SetUp stops the
// test when that directory could not be made, so no test writes into an unexpected place.
class RecordingReal : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(work_.isValid()); }
    QString dir() const { return work_.path(); }
    QString at(const QString& name) const { return work_.filePath(name); }

    // A real recording of `seconds` under "T.m4a": the file a bad run must not harm.
    QByteArray recordGoodFile(const QString& directory, int seconds = 1) {
        LoopbackHls hls(seconds, 1);
        const RecordingOutcome outcome = recordStream(requestFor(hls.playlistUrl(), "T", directory));
        EXPECT_EQ(outcome.status, Status::Recorded) << outcome.reason.toStdString();
        // The bytes come back empty when the good run failed. Callers assert that they are not
        // empty before they stage the bad run.
        return contents(QDir(directory).filePath("T.m4a"));
    }

    // The working directory; dir() and at() resolve names inside it.
    QTemporaryDir work_;
};

TEST_F(RecordingReal, RecordsTheStreamAndASecondRecordingReplacesIt) {
    // The title needs shortening, and keeps quotes and separators in its tag.
    const QString title = QStringLiteral("特集 \"朝/夕\": ") + QString(300, QChar(0x3042));
    // 18 bytes before the あ (3 bytes each); 251 bytes for the name without ".m4a".
    const QString name = QStringLiteral("特集 _朝_夕__ ") + QString(77, QChar(0x3042)) + ".m4a";
    // The first run records 6 seconds and the second records 3 seconds under the same title.
    // Afterwards the probed length tells which run's file holds the final name: 3 means it was
    // replaced.
    LoopbackHls longer(6);
    RecordingOutcome outcome = recordStream(requestFor(longer.playlistUrl(), title, dir()));
    ASSERT_EQ(outcome.status, Status::Recorded) << outcome.reason.toStdString();
    EXPECT_EQ(outcome.filePath, at(name));
    // The reported byte count must match the size on disk of the file at its final path.
    EXPECT_EQ(outcome.bytes, QFileInfo(outcome.filePath).size());
    EXPECT_NEAR(outcome.seconds, 6, 0.5);
    expectRecording(at(name), title, 6);

    LoopbackHls shorter(3);
    outcome = recordStream(requestFor(shorter.playlistUrl(), title, dir()));
    ASSERT_EQ(outcome.status, Status::Recorded) << outcome.reason.toStdString();
    expectRecording(at(name), title, 3);
    // Exactly one entry is left, so the replacement leaves behind neither the earlier file under
    // another name nor a temporary file.
    EXPECT_EQ(entries(dir()).size(), 1);
}

// The title begins with '-' and reads like ffmpeg options. The test requires a file under exactly
// that name that holds the stream, so the name reached ffmpeg as an output path.
TEST_F(RecordingReal, TitleStartingWithADashIsAFileNotAnOption) {
    const QString title = QStringLiteral("-f null");
    LoopbackHls hls(2);
    const RecordingOutcome outcome = recordStream(requestFor(hls.playlistUrl(), title, dir()));
    ASSERT_EQ(outcome.status, Status::Recorded) << outcome.reason.toStdString();
    EXPECT_EQ(entries(dir()), QStringList{"-f null.m4a"});
    expectRecording(at("-f null.m4a"), title, 2);
}

// Two recordings run on threads from StartRecordingThread, and each callback pair reports to this
// test. The first callback of each pair only counts calls and must never run. The second callback
// hands the outcome to a promise, so each future is bounded at 60 seconds.
TEST_F(RecordingReal, TwoRecordingsAtOnceBothFinish) {
    LoopbackHls hls(4);
    std::promise<RecordingOutcome> firstDone, secondDone;
    auto first = firstDone.get_future();
    auto second = secondDone.get_future();
    std::atomic<int> execErrors{0};
    StartRecordingThread(requestFor(hls.playlistUrl(), "first", dir()),
                         {[&] { ++execErrors; }, [&](const RecordingOutcome& o) { firstDone.set_value(o); }});
    StartRecordingThread(requestFor(hls.playlistUrl(), "second", dir()),
                         {[&] { ++execErrors; }, [&](const RecordingOutcome& o) { secondDone.set_value(o); }});
    ASSERT_EQ(first.wait_for(60s), std::future_status::ready);
    ASSERT_EQ(second.wait_for(60s), std::future_status::ready);
    EXPECT_EQ(execErrors.load(), 0);
    EXPECT_EQ(first.get().status, Status::Recorded);
    EXPECT_EQ(second.get().status, Status::Recorded);
    expectRecording(at("first.m4a"), "first", 4);
    expectRecording(at("second.m4a"), "second", 4);
}

// Two runs write one title into one folder at the same time. Both must report Recorded. The folder
// must end with a single T.m4a that probes as a whole 4-second recording, with no half file and no
// leftover temporary file.
TEST_F(RecordingReal, TwoRecordingsOfOneTitleAtOnceLeaveOneWholeFile) {
    LoopbackHls hls(4);
    auto one = std::async(std::launch::async, [&] { return recordStream(requestFor(hls.playlistUrl(), "T", dir())); });
    auto two = std::async(std::launch::async, [&] { return recordStream(requestFor(hls.playlistUrl(), "T", dir())); });
    ASSERT_EQ(one.wait_for(60s), std::future_status::ready);
    ASSERT_EQ(two.wait_for(60s), std::future_status::ready);
    EXPECT_EQ(one.get().status, Status::Recorded);
    EXPECT_EQ(two.get().status, Status::Recorded);
    EXPECT_EQ(entries(dir()), QStringList{"T.m4a"});
    expectRecording(at("T.m4a"), "T", 4);
}

// A run that goes wrong after ffmpeg has started, over an earlier good recording.
struct BadRun {
    // Names the case in gtest output through PrintTo.
    const char* label;
    // Runs before recordStream. It changes what the loopback server will serve, or fields of the
    // request.
    std::function<void(LoopbackHls&, RecordingRequest&)> arrange;
    // The outcome's reason must begin with this text. The rest holds run-specific detail such as
    // byte counts or error text.
    QString reasonStart;
};

// gtest prints a parameter through a matching PrintTo, so a failing case shows its label instead
// of raw bytes.
void PrintTo(const BadRun& c, std::ostream* os) { *os << c.label; }

class RecordingBadRun : public RecordingReal, public ::testing::WithParamInterface<BadRun> {};

// First a good 1-second T.m4a is made. Then a longer stream is arranged to fail after ffmpeg has
// started. The run is bounded at 90 seconds, so a hung ffmpeg fails the test instead of blocking
// it. A failed run must leave the earlier bytes exactly as they were and no other entry.
TEST_P(RecordingBadRun, LeavesTheEarlierRecordingAndSaysWhy) {
    const QByteArray good = recordGoodFile(dir());
    ASSERT_FALSE(good.isEmpty());
    LoopbackHls hls(8, 2);
    RecordingRequest request = requestFor(hls.playlistUrl(), "T", dir());
    GetParam().arrange(hls, request);
    // The run goes on another thread only so that wait_for can bound it.
    auto outcome = std::async(std::launch::async, [&] { return recordStream(request); });
    ASSERT_EQ(outcome.wait_for(90s), std::future_status::ready) << "ffmpeg never ended";
    const RecordingOutcome result = outcome.get();
    EXPECT_EQ(result.status, Status::Failed);
    EXPECT_TRUE(result.reason.startsWith(GetParam().reasonStart)) << result.reason.toStdString();
    EXPECT_EQ(contents(at("T.m4a")), good);
    EXPECT_EQ(entries(dir()), QStringList{"T.m4a"});
}

// ffmpeg started through a script that notes its process id, then killed from outside.
void killFfmpegOnceItRecords(LoopbackHls& hls, RecordingRequest& request) {
    // The directory is static because this function returns before recordStream runs the script. A
    // local QTemporaryDir would delete the script before ffmpeg is started. It is shared by every
    // call, so a pid file left over from an earlier call is removed first.
    static QTemporaryDir tools;
    const QString pidFile = tools.filePath("pid");
    QFile::remove(pidFile);
    QFile script(tools.filePath("ffmpeg"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes its own pid and then uses exec, which keeps that pid. The pid in the file
    // is therefore ffmpeg's own. Both paths sit in single quotes, so spaces in them stay literal.
    script.write("#!/bin/sh\necho $$ > '" + QFile::encodeName(pidFile) + "'\nexec '" + QFile::encodeName(ffmpegPath()) +
                 "' \"$@\"\n");
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    script.close();
    request.ffmpegPath = script.fileName();
    // Stalling the later segments keeps ffmpeg alive and recording until the kill arrives.
    hls.stallSegmentsFrom(2);
    // The thread is detached because arrange must return before the recording starts. It waits
    // until two segment requests have come and the pid file exists, and then sends SIGKILL to that
    // pid.
    std::thread([&hls, pidFile] {
        test::waitFor([&] { return hls.segmentRequests() >= 2 && QFile::exists(pidFile); }, 30s);
        ::kill(contents(pidFile).trimmed().toInt(), SIGKILL);
    }).detach();
}

// Each case pairs a fault with the start of the reason it must produce. Every case runs through
// LeavesTheEarlierRecordingAndSaysWhy.
INSTANTIATE_TEST_SUITE_P(
    Faults, RecordingBadRun,
    ::testing::Values(
        BadRun{"SegmentsGoneFromHalfWay", [](LoopbackHls& hls, RecordingRequest&) { hls.removeSegmentsFrom(2); },
               "ffmpeg lost part of the stream: "},
        BadRun{"StreamStopsAnswering",
               [](LoopbackHls& hls, RecordingRequest& request) {
                   // Segments from index 2 on are never answered.
                   hls.stallSegmentsFrom(2);
                   // A 2-second I/O timeout makes ffmpeg give up on the stalled segment well
                   // inside the 90-second bound of the test.
                   request.ioTimeout = 2s;
               },
               "ffmpeg lost part of the stream: "},
        BadRun{"FfmpegKilled", killFfmpegOnceItRecords, "ffmpeg was ended by signal 9"},
        BadRun{"SegmentCutAfterAHundredBytes", [](LoopbackHls& hls, RecordingRequest&) { hls.cutSegment(1, 100); },
               "ffmpeg lost part of the stream: http: Stream ends prematurely at 100, should be "},
        // Twenty whole TS packets of the segment, in an answer that says it is all:
        // no protocol sees the loss, only the length of the file does.
        BadRun{"SegmentServedShort", [](LoopbackHls& hls, RecordingRequest&) { hls.shortenSegment(1, 20 * 188); },
               "the recording holds "},
        BadRun{"PlaylistNeverEnds",
               [](LoopbackHls& hls, RecordingRequest& request) {
                   // The playlist is served without an end, so only the recording core can stop
                   // the run.
                   hls.endlessPlaylist();
                   // A 4-second slot and a 1-second margin keep this run short. The reason names
                   // when the run was stopped.
                   request.slotSeconds = 4;
                   request.endlessMargin = 1s;
               },
               "the stream's playlist never ends; stopped after "}));

// A tmpfs of its own, for a full or read-only file system; tests skip where mounting is
// not allowed.
class SmallFileSystem {
public:
    // Mounts a fresh tmpfs over its own temporary directory with the given options, for example a
    // size limit. errno is saved straight after the call, so error() holds why the mount failed
    // when mounted() is false. Mounting usually needs privileges, and tests skip when it fails.
    explicit SmallFileSystem(const char* options) {
        mounted_ = mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0, options) == 0;
        error_ = errno;
    }
    // MNT_DETACH unmounts even when the mount is still busy. The destructor body runs before dir_
    // is destroyed, so the unmount comes before the mount point is removed.
    ~SmallFileSystem() {
        if (mounted_) umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    int error() const { return error_; }
    QString path() const { return dir_.path(); }
    // Remounts the same tmpfs read-only in place. Files already there stay readable, but nothing
    // new can be created.
    bool makeReadOnly() const {
        const QByteArray path = QFile::encodeName(dir_.path());
        return mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    // The mount point; it exists for as long as the object does.
    QTemporaryDir dir_;
    bool mounted_ = false;
    int error_ = 0;
};

// 64 kB of room holds the 1-second good file, but not an 8-second recording next to it. The
// failure therefore comes from the file system, after ffmpeg has started.
TEST_F(RecordingReal, FullFileSystemKeepsTheEarlierRecording) {
    SmallFileSystem small("size=64k");
    if (!small.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << systemErrorText(small.error()).toStdString();
    const QByteArray good = recordGoodFile(small.path());
    ASSERT_FALSE(good.isEmpty());
    // About 66 kB of sound for 64 kB of room, the earlier file included.
    LoopbackHls hls(8, 2);
    const RecordingOutcome outcome = recordStream(requestFor(hls.playlistUrl(), "T", small.path()));
    // ffmpeg 5.1 may end with status 0 all the same: the check of the file catches that.
    EXPECT_EQ(outcome.status, Status::Failed);
    // Only the end of the reason is fixed: the system's text for ENOSPC, whichever step found the
    // full disk.
    EXPECT_TRUE(outcome.reason.endsWith(": No space left on device")) << outcome.reason.toStdString();
    EXPECT_EQ(contents(QDir(small.path()).filePath("T.m4a")), good);
    // No partial file or temporary file may be left taking the little room there is.
    EXPECT_EQ(entries(small.path()), QStringList{"T.m4a"});
}

// The good file is recorded first, while the mount is still writable. The mount is then made
// read-only so that the next run cannot create its output file.
TEST_F(RecordingReal, ReadOnlyDirectoryStartsNothing) {
    SmallFileSystem small("size=1m");
    if (!small.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << systemErrorText(small.error()).toStdString();
    const QByteArray good = recordGoodFile(small.path());
    ASSERT_TRUE(small.makeReadOnly());
    LoopbackHls hls(2);
    const RecordingOutcome outcome = recordStream(requestFor(hls.playlistUrl(), "T", small.path()));
    // NotStarted means the run failed before ffmpeg was started, unlike Failed in the cases above.
    EXPECT_EQ(outcome.status, Status::NotStarted);
    EXPECT_EQ(outcome.reason, QStringLiteral("cannot create a file in %1: Read-only file system").arg(small.path()));
    EXPECT_EQ(contents(QDir(small.path()).filePath("T.m4a")), good);
    // No playlist request reached the server, so the check of the folder came before anything was
    // fetched.
    EXPECT_EQ(hls.playlistRequests(), 0);
}

TEST_F(RecordingReal, ALinkOfTheFinalNameIsReplacedNotWrittenThrough) {
    QTemporaryDir outside;
    QFile target(outside.filePath("elsewhere.m4a"));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write("outside the working directory");
    target.close();
    // T.m4a becomes a symbolic link to a file outside the working directory.
    ASSERT_TRUE(QFile::link(target.fileName(), at("T.m4a")));
    LoopbackHls hls(2);
    const RecordingOutcome outcome = recordStream(requestFor(hls.playlistUrl(), "T", dir()));
    ASSERT_EQ(outcome.status, Status::Recorded) << outcome.reason.toStdString();
    EXPECT_FALSE(QFileInfo(at("T.m4a")).isSymLink());
    expectRecording(at("T.m4a"), "T", 2);
    EXPECT_EQ(contents(target.fileName()), "outside the working directory");
}

TEST_F(RecordingReal, NumberedNeverReplacesAndTheStreamNotTheSlotIsTheReference) {
    // Each pre-existing file holds its own name as content, so any overwrite would show in the
    // comparisons at the end.
    for (const char* name : {"T.m4a", "T (2).m4a"}) {
        QFile file(at(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name);
    }
    LoopbackHls hls(4);
    RecordingRequest request = requestFor(hls.playlistUrl(), "T", dir());
    request.existing = RecordingRequest::Existing::Numbered;
    // The on-demand stream is half the broadcast slot: it is complete all the same.
    request.slotSeconds = 8;
    const RecordingOutcome outcome = recordStream(request);
    ASSERT_EQ(outcome.status, Status::Recorded) << outcome.reason.toStdString();
    // T.m4a and T (2).m4a are taken, so Numbered picks the next free number, 3.
    EXPECT_EQ(outcome.filePath, at("T (3).m4a"));
    // streamSeconds is optional and is set here from the stream, 4 seconds. slotSeconds is passed
    // through as 8. The run is still Recorded, because completeness is judged against the stream.
    ASSERT_TRUE(outcome.streamSeconds);
    EXPECT_NEAR(*outcome.streamSeconds, 4, 0.1);
    EXPECT_EQ(outcome.slotSeconds, 8);
    EXPECT_EQ(contents(at("T.m4a")), "T.m4a");
    EXPECT_EQ(contents(at("T (2).m4a")), "T (2).m4a");
    // QDir sorts by name by default. A space (0x20) sorts before '.' (0x2E), which gives the order
    // "T (2)", "T (3)", "T.m4a".
    EXPECT_EQ(entries(dir()), (QStringList{"T (2).m4a", "T (3).m4a", "T.m4a"}));
}

TEST_F(RecordingReal, AVeryLongTitleRecordedTwiceKeepsBoth) {
    // 1000 characters of 3 bytes each in UTF-8 make 3000 bytes, far past the 255-byte limit on a
    // file name.
    const QString title(1000, QChar(0x3042));
    LoopbackHls hls(1, 1);
    RecordingRequest request = requestFor(hls.playlistUrl(), title, dir());
    request.existing = RecordingRequest::Existing::Numbered;
    // The same request runs twice. The second run finds the first file and, under Numbered, takes
    // " (2)" instead of replacing it.
    for (int run = 0; run < 2; ++run) {
        const RecordingOutcome outcome = recordStream(request);
        EXPECT_EQ(outcome.status, Status::Recorded) << outcome.reason.toStdString();
    }
    // 81 あ: 243 bytes, and " (999).m4a" still fits in 255.
    const QString stem(81, QChar(0x3042));
    // " (2).m4a" sorts first, because a space sorts before '.'.
    EXPECT_EQ(entries(dir()), (QStringList{stem + " (2).m4a", stem + ".m4a"}));
}

// What another process that may write the folder can do while a recording runs: put a link
// to a file of its own in place of whatever the recording made there.
TEST_F(RecordingReal, ALinkPutWhereTheRecordingWritesLeavesTheOutsideFileAlone) {
    QTemporaryDir outside;
    const QString victim = outside.filePath("victim.m4a");
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("a file outside the music folder");
    file.close();
    ASSERT_TRUE(QDir(outside.path()).mkdir("trap"));
    // A trap folder holds recording.m4a as a link to the victim. A folder swapped for this trap
    // would send a write to recording.m4a out to the victim.
    ASSERT_TRUE(QFile::link(victim, outside.filePath("trap/recording.m4a")));

    LoopbackHls hls(2, 1);
    // Time for the swap before ffmpeg opens its output.
    hls.delaySegment(0, 3s);
    auto outcome =
        std::async(std::launch::async, [&] { return recordStream(requestFor(hls.playlistUrl(), "T", dir())); });
    // Waits until the recording core has made its first entry: a private folder or a temporary
    // file.
    ASSERT_TRUE(test::waitFor([&] { return !entries(dir()).isEmpty(); }, 10s));
    const QString made = entries(dir()).first();
    // When the recording core made a folder, its mode must be 0700, so that other users cannot
    // enter it or add to it.
    const bool folder = QFileInfo(at(made)).isDir();
    if (folder) {
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(at(made)).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0700u) << "the private folder is open to others";
    }
    // The entry is moved aside and a link takes its place. If it was a folder, the link points to
    // the trap folder. Otherwise it points straight to the victim.
    ASSERT_TRUE(QDir(dir()).rename(made, "moved aside"));
    ASSERT_TRUE(QFile::link(folder ? outside.filePath("trap") : victim, at(made)));
    ASSERT_EQ(outcome.wait_for(60s), std::future_status::ready);
    const RecordingOutcome result = outcome.get();

    // The victim's bytes are unchanged. The run still succeeds and puts a full 2-second recording
    // at T.m4a.
    EXPECT_EQ(contents(victim), "a file outside the music folder");
    ASSERT_EQ(result.status, Status::Recorded) << result.reason.toStdString();
    expectRecording(at("T.m4a"), "T", 2);
}

TEST_F(RecordingReal, ATemporaryFileReplacedWhileRecordingFailsTheRecording) {
    const QByteArray good = recordGoodFile(dir());
    ASSERT_FALSE(good.isEmpty());
    LoopbackHls hls(4, 1);
    // The delay at segment 2 keeps ffmpeg writing long enough for the temporary file to be
    // swapped.
    hls.delaySegment(2, 3s);
    auto outcome =
        std::async(std::launch::async, [&] { return recordStream(requestFor(hls.playlistUrl(), "T", dir())); });
    // Replaced by a whole recording with good audio, once ffmpeg writes.
    QString temporary;
    ASSERT_TRUE(test::waitFor(
        [&] {
            // The temporary file is recording.m4a inside a folder whose name starts with
            // ".soramado-recording-". The file counts as found once two segments have been
            // requested and it holds bytes.
            for (const QString& name : entries(dir()))
                if (name.startsWith(".soramado-recording-") && hls.segmentRequests() >= 2)
                    temporary = at(name + "/recording.m4a");
            return !temporary.isEmpty() && QFileInfo(temporary).size() > 0;
        },
        20s));
    // The good recording is written beside the temporary file and then renamed over it. Another
    // file with valid audio now sits at the same path, so only a check of which file it is can
    // notice the swap.
    QFile replacement(temporary + ".new");
    ASSERT_TRUE(replacement.open(QIODevice::WriteOnly));
    replacement.write(good);
    replacement.close();
    ASSERT_EQ(
        std::rename(QFile::encodeName(replacement.fileName()).constData(), QFile::encodeName(temporary).constData()),
        0);
    ASSERT_EQ(outcome.wait_for(60s), std::future_status::ready);
    const RecordingOutcome result = outcome.get();
    EXPECT_EQ(result.status, Status::Failed);
    // The run must fail with this exact reason, leave the earlier T.m4a untouched and leave no
    // temporary folder.
    EXPECT_EQ(result.reason, "the temporary file was replaced while recording");
    EXPECT_EQ(contents(at("T.m4a")), good);
    EXPECT_EQ(entries(dir()), QStringList{"T.m4a"});
}

TEST_F(RecordingReal, WithoutFfprobeTheBoxesAreRead) {
    LoopbackHls hls(4);
    RecordingRequest request = requestFor(hls.playlistUrl(), "T", dir());
    // With no ffprobe path, the length has to come from the recording core's own reading of the
    // MP4 boxes.
    request.ffprobePath.clear();
    std::vector<double> progress;
    const RecordingOutcome outcome =
        recordStream(request, [&](const RecordingProgress& p) { progress.push_back(p.recordedSeconds); });
    ASSERT_EQ(outcome.status, Status::Recorded) << outcome.reason.toStdString();
    EXPECT_NEAR(outcome.seconds, 4, 0.5);
    ASSERT_FALSE(progress.empty());
    EXPECT_NEAR(progress.back(), 4, 0.5);

    const QByteArray whole = contents(at("T.m4a"));
    // readMp4Audio reads the boxes directly. It must find audio and about 4 seconds in the whole
    // file.
    const AudioCheck read = readMp4Audio(at("T.m4a"));
    EXPECT_TRUE(read.holdsAudio);
    EXPECT_NEAR(read.seconds, 4, 0.5);
    // Cut off anywhere, or cut to a header, it holds no audio.
    for (const qsizetype length : {whole.size() - 1, whole.size() / 2, qsizetype{44}, qsizetype{0}}) {
        QFile cut(at("cut.m4a"));
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(whole.left(length));
        cut.close();
        EXPECT_FALSE(readMp4Audio(at("cut.m4a")).holdsAudio) << length;
        // The request's ffprobe path was cleared, so ffprobe is derived again from ffmpeg for this
        // check.
        EXPECT_FALSE(checkRecordedAudio(at("cut.m4a"), ffprobeBeside(ffmpegPath())).holdsAudio) << length;
    }
}

}  // namespace
}  // namespace soramado
