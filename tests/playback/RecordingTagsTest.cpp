// The tags of recordings made by the real ffmpeg, read from their MP4 boxes, with the real
// ffprobe for files in other forms; hand-made boxes for files no tool would write.
#include "TestFiles.h"
#include "playback/AudioCheck.h"
#include "playback/Mp4Tags.h"
#include "playback/RecordingTags.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <stdexcept>

namespace soramado {
namespace {

using namespace std::chrono_literals;
using Outcome = TagReading::Outcome;

// As soramado tags a recording: the id holds the characters a feed's ids do.
const QString kTitle = QStringLiteral("ラジオ英会話 第10回");
// The series name serves as album, artist and album artist in tagged().
const QString kSeries = QStringLiteral("ラジオ英会話");
const QString kDay = QStringLiteral("2026-12-14");
const QString kId = QStringLiteral("[radio]vod;SITE1;r1;2026-12-14T06:00:00+09:00_2026-12-14T06:15:00+09:00");

// Runs ffmpeg from PATH with stdin at the null device and -nostdin, errors only, and -y to
// overwrite outputs. If it does not finish in 60 seconds, ends abnormally or exits nonzero, it is
// killed and awaited. Its merged output then goes into the thrown error.
void runFfmpeg(const QStringList& args) {
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.setStandardInputFile(QProcess::nullDevice());
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-v", "error", "-y"} + args);
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        ffmpeg.kill();
        ffmpeg.waitForFinished(5000);
        throw std::runtime_error("ffmpeg failed: " + ffmpeg.readAll().toStdString());
    }
}

// Files made once for the suite: a second of silence as AAC, then copies tagged by ffmpeg.
class RecordingTagsTest : public ::testing::Test {
protected:
    // Runs once per suite. It makes one second of 48 kHz mono AAC silence and a single-frame PNG,
    // and every test derives its files from these two.
    static void SetUpTestSuite() {
        dir_ = std::make_unique<QTemporaryDir>();
        runFfmpeg({"-f", "lavfi", "-i", "anullsrc=r=48000:cl=mono", "-t", "1", "-c:a", "aac", "-b:a", "32k",
                   at("silence.m4a")});
        runFfmpeg({"-f", "lavfi", "-i", "testsrc=s=320x240", "-frames:v", "1", at("cover.png")});
    }
    // Dropping the directory deletes every file the suite made.
    static void TearDownTestSuite() { dir_.reset(); }

    // Valid only while the suite's directory exists, between SetUpTestSuite and TearDownTestSuite.
    static QString at(const QString& name) { return dir_->filePath(name); }

    // A copy of the silence with soramado's tags, and `extra` ffmpeg options before the output.
    static QString tagged(const QString& name, const QStringList& extra = {}, const QStringList& inputs = {}) {
        QStringList args{"-i", at("silence.m4a")};
        args += inputs;
        args += {"-c",        "copy",
                 "-metadata", "title=" + kTitle,
                 "-metadata", "album=" + kSeries,
                 "-metadata", "artist=" + kSeries,
                 "-metadata", "album_artist=" + kSeries,
                 "-metadata", "date=" + kDay,
                 "-metadata", "episode_id=" + kId};
        args += extra;
        args.append(at(name));
        runFfmpeg(args);
        return at(name);
    }

    // A shell script standing in for ffprobe.
    static QString script(const QString& name, const QByteArray& body) {
        const QString path = at(name);
        test::writeBytes(path, "#!/bin/sh\n" + body + "\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // Static, so the files outlive each test and are shared by the whole suite.
    static std::unique_ptr<QTemporaryDir> dir_;
};

std::unique_ptr<QTemporaryDir> RecordingTagsTest::dir_;

// The tags that tagged() writes, as the readers must return them. Artist and album artist are not
// compared.
const RecordingTags kTags{kTitle, kSeries, kDay, kId};

// Compares only title, album, date and episode id.
void expectTags(const RecordingTags& read, const RecordingTags& expected) {
    EXPECT_EQ(read.title, expected.title);
    EXPECT_EQ(read.album, expected.album);
    EXPECT_EQ(read.date, expected.date);
    EXPECT_EQ(read.episodeId, expected.episodeId);
}

TEST_F(RecordingTagsTest, TheBoxesHoldTheTagsAsFfmpegWritesThem) {
    struct Case {
        const char* name;
        QStringList extra;
        QStringList inputs;
    };
    // One layout per muxer: index after the data, index first through faststart, an attached cover
    // picture as a second stream, and the ipod muxer.
    const Case cases[] = {
        {"index_last", {}, {}},
        {"index_first", {"-movflags", "faststart"}, {}},
        {"with_cover", {"-map", "0", "-map", "1", "-disposition:v", "attached_pic"}, {"-i", at("cover.png")}},
        {"ipod_muxer", {"-f", "ipod"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = tagged(QString::fromLatin1(c.name) + ".m4a", c.extra, c.inputs);
        const Mp4TagReading boxes = readMp4Tags(Mp4Bytes::ofFile(file));
        ASSERT_EQ(boxes.outcome, Mp4TagReading::Outcome::Read) << boxes.problem.toStdString();
        expectTags(boxes.tags, kTags);
        // No ffprobe is needed, nor started: this one would fail.
        const TagReading reading = readRecordingTags(file, QStringLiteral("/nonexistent/ffprobe"));
        ASSERT_EQ(reading.outcome, Outcome::Read);
        expectTags(reading.tags, kTags);
    }
}

TEST_F(RecordingTagsTest, AFileWithoutTagsIsReadAsHavingNone) {
    // -map_metadata -1 drops every tag. The file must read as Read with empty tags, not as
    // unknown.
    runFfmpeg({"-i", at("silence.m4a"), "-c", "copy", "-map_metadata", "-1", at("untagged.m4a")});
    const TagReading reading = readRecordingTags(at("untagged.m4a"), QStringLiteral("/nonexistent/ffprobe"));
    ASSERT_EQ(reading.outcome, Outcome::Read);
    expectTags(reading.tags, {});
}

// What the boxes cannot tell goes to ffprobe, and only a failure that may pass is Unreadable.
TEST_F(RecordingTagsTest, FilesTheBoxesCannotTellAreAskedOfFfprobe) {
    // use_metadata_tags makes ffmpeg write mdta-keyed metadata, which the box reader leaves to
    // ffprobe.
    const QString keys = tagged("keys.m4a", {"-movflags", "use_metadata_tags"});
    // Matroska content under an .m4a name, so the extension alone cannot choose the reader.
    const QString matroska = tagged("matroska.m4a", {"-f", "matroska"});
    const QByteArray whole = test::fileBytes(tagged("whole.m4a"));
    // Only the first half of a whole recording is kept.
    test::writeBytes(at("cut.m4a"), whole.left(whole.size() / 2));
    test::writeBytes(at("text.m4a"), "not a recording\n");
    const QString killed = script("killed-ffprobe", "kill -KILL $$");
    const QString refusing = script("refusing-ffprobe", "echo 'no such thing' >&2; exit 1");

    struct Case {
        const char* name;
        QString file;
        QString ffprobe;
        Outcome outcome;
        RecordingTags tags;
        QString problem;
    };
    const QString ffprobe = QStringLiteral("ffprobe");
    // Unusable marks files that stay bad on a second try. Unreadable marks failures that may pass:
    // a killed or missing ffprobe, or a file that is gone.
    const Case cases[] = {
        {"mdta keys", keys, ffprobe, Outcome::Read, kTags, {}},
        {"matroska", matroska, ffprobe, Outcome::Read, {kTitle, kSeries, kDay, kId}, {}},
        {"cut in half", at("cut.m4a"), ffprobe, Outcome::Unusable, {}, "ffprobe cannot read it: "},
        {"text", at("text.m4a"), ffprobe, Outcome::Unusable, {}, "ffprobe cannot read it: "},
        {"ffprobe says no", keys, refusing, Outcome::Unusable, {}, "ffprobe cannot read it: no such thing"},
        {"no ffprobe at all", keys, {}, Outcome::Unusable, {}, "its tags are in a form not read here"},
        {"ffprobe killed", keys, killed, Outcome::Unreadable, {}, "ffprobe was ended by signal 9"},
        {"ffprobe missing", keys, at("none"), Outcome::Unreadable, {}, "ffprobe could not start: "},
        {"file gone", at("gone.m4a"), ffprobe, Outcome::Unreadable, {}, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TagReading reading = readRecordingTags(c.file, c.ffprobe);
        EXPECT_EQ(reading.outcome, c.outcome) << reading.problem.toStdString();
        expectTags(reading.tags, c.tags);
        EXPECT_TRUE(reading.problem.startsWith(c.problem)) << reading.problem.toStdString();
    }
}

TEST_F(RecordingTagsTest, AFifoInPlaceOfAFileIsNotWaitedFor) {
    const QString fifo = at("fifo.m4a");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Opening a FIFO for reading blocks until a writer opens it, so the reading runs on another
    // thread, bounded at 10 seconds.
    auto reading = std::async(std::launch::async, [&] { return readRecordingTags(fifo, QStringLiteral("ffprobe")); });
    if (reading.wait_for(10s) != std::future_status::ready) {
        // Lets the stuck open go, so that the test ends.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
        if (writer >= 0) ::close(writer);
        FAIL() << "the read waited for a writer";
    }
    const TagReading read = reading.get();
    EXPECT_EQ(read.outcome, Outcome::Unreadable);
    EXPECT_EQ(read.problem, "it is not a regular file");
}

// Boxes built by hand: the file format's grammar written out.
QByteArray box(const char* type, const QByteArray& body) {
    // The size is 4 bytes, big-endian, and counts the 8-byte header. For example, box("free", {})
    // is 8 bytes: size 8, then the type.
    QByteArray size(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(8 + body.size()), size.data());
    return size + QByteArray(type, 4) + body;
}
// A full box puts 4 zero bytes (version and flags) before its body.
QByteArray fullBox(const char* type, const QByteArray& body) { return box(type, QByteArray(4, '\0') + body); }
// An item's value: a 4-byte type (1 for UTF-8 and 2 for UTF-16 in the cases below), then 4 zero
// bytes, then the value.
QByteArray data(quint32 type, const QByteArray& value) {
    QByteArray head(8, '\0');
    qToBigEndian<quint32>(type, head.data());
    return box("data", head + value);
}
// The iTunes tag layout: udta, then meta with a handler of type "mdir", then ilst holding the
// items.
QByteArray itunesMeta(const QByteArray& items) {
    return box("udta", fullBox("meta", fullBox("hdlr", QByteArray(4, '\0') + "mdir" + QByteArray(12, '\0')) +
                                           box("ilst", items)));
}
// A minimal file with the index after the media data. Tags therefore sit past a 64-byte mdat that
// the reader must skip.
QByteArray mp4(const QByteArray& moovBody) {
    return box("ftyp", QByteArrayLiteral("M4A \0\0\2\0M4A isom")) + box("mdat", QByteArray(64, '\x21')) +
           box("moov", moovBody);
}

TEST(Mp4TagsBytes, FilesNoMuxerWritesAreToldApartWithoutHarm) {
    const QByteArray id = kId.toUtf8();
    const QByteArray tven = box("tven", data(1, id));
    QByteArray siblings;
    // One more free box under a single parent than kMaxMp4Siblings allows.
    for (int i = 0; i < kMaxMp4Siblings + 1; ++i) siblings += box("free", {});
    QByteArray nested = box("ilst", tven);
    // A tven item wrapped in 100 levels of udta, not under the iTunes meta. It reads as Read with
    // no episode id.
    for (int i = 0; i < 100; ++i) nested = box("udta", nested);

    using O = Mp4TagReading::Outcome;
    struct Case {
        const char* name;
        QByteArray bytes;
        O outcome;
        QString episodeId;
    };
    const Case cases[] = {
        {"plain", mp4(itunesMeta(tven)), O::Read, kId},
        {"bytes after the index", mp4(itunesMeta(tven)) + "junk", O::Read, kId},
        {"the last of two items", mp4(itunesMeta(box("tven", data(1, "first")) + tven)), O::Read, kId},
        {"a value ends at a zero byte", mp4(itunesMeta(box("tven", data(1, id + '\0' + "rest")))), O::Read, kId},
        {"no udta", mp4(box("mvhd", QByteArray(100, '\0'))), O::Read, {}},
        {"a 64-bit box size", mp4(QByteArray("\0\0\0\1udta", 8) + QByteArray("\0\0\0\0\0\0\0\x10", 8)), O::Read, {}},
        {"a box to the end of the file", mp4(QByteArray("\0\0\0\0free", 8)), O::Read, {}},
        {"UTF-16 data", mp4(itunesMeta(box("tven", data(2, QByteArrayLiteral("\0x"))))), O::Unknown, {}},
        {"a freeform item",
         mp4(itunesMeta(box("----", box("name", QByteArrayLiteral("\0\0\0\0episode_id")) + data(1, id)))),
         O::Unknown,
         {}},
        {"a value of 100 kB", mp4(itunesMeta(box("tven", data(1, QByteArray(100000, 'x'))))), O::Unknown, {}},
        {"a box past the end", mp4(itunesMeta(tven)).chopped(1), O::Unknown, {}},
        {"a box smaller than its header", mp4(QByteArray("\0\0\0\4udta", 8)), O::Unknown, {}},
        {"a 64-bit size past 2^63", mp4(QByteArray("\0\0\0\1udta\xff\0\0\0\0\0\0\0", 16)), O::Unknown, {}},
        {"no index", box("ftyp", "M4A ") + box("mdat", "x"), O::Unknown, {}},
        {"empty", {}, O::Unknown, {}},
        {"too many boxes", mp4(box("udta", siblings)), O::Unknown, {}},
        {"udta in udta, 100 deep", mp4(nested), O::Read, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ofMemory reads the same grammar as ofFile, but from these bytes with no file behind
        // them.
        const Mp4TagReading read = readMp4Tags(Mp4Bytes::ofMemory(c.bytes));
        EXPECT_EQ(read.outcome, c.outcome) << read.problem.toStdString();
        EXPECT_EQ(read.tags.episodeId, c.episodeId);
    }
}

TEST(Mp4TagsBytes, TheFileIsReadAsItsBytesAre) {
    QTemporaryDir dir;
    // The title item "\xA9nam" and a short id are written to a real file, to show that ofFile
    // reads the bytes as they are.
    const QByteArray bytes = mp4(itunesMeta(box("\xA9nam", data(1, kTitle.toUtf8())) + box("tven", data(1, "id"))));
    test::writeBytes(dir.filePath("a.m4a"), bytes);
    const Mp4TagReading read = readMp4Tags(Mp4Bytes::ofFile(dir.filePath("a.m4a")));
    ASSERT_EQ(read.outcome, Mp4TagReading::Outcome::Read);
    EXPECT_EQ(read.tags.title, kTitle);
    EXPECT_EQ(read.tags.episodeId, "id");
}

// The walk shared with the audio check: an index nested a million deep ends the walk, where
// following it would run out of stack.
TEST(Mp4TagsBytes, AnIndexNestedWithoutEndIsNotFollowed) {
    // Each of the million levels is an 8-byte header whose size covers every level below it. Level
    // 0 says 8,000,000 bytes, level 1 says 7,999,992, and so on. trak and mdia alternate.
    constexpr int kLevels = 1000000;
    QByteArray nested(kLevels * 8, '\0');
    for (int level = 0; level < kLevels; ++level) {
        char* at = nested.data() + level * 8;
        qToBigEndian<quint32>(static_cast<quint32>((kLevels - level) * 8), at);
        std::memcpy(at + 4, level % 2 == 0 ? "trak" : "mdia", 4);
    }
    QTemporaryDir dir;
    test::writeBytes(dir.filePath("deep.m4a"), mp4(box("mvhd", QByteArray(100, '\0')) + nested));
    const AudioCheck check = readMp4Audio(dir.filePath("deep.m4a"));
    // Instead of following the nesting to its end, the walk stops and reports the file as holding
    // no audio.
    EXPECT_FALSE(check.holdsAudio);
    EXPECT_EQ(check.problem, "the file holds no audio");
}

}  // namespace
}  // namespace soramado
