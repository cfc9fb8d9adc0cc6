// A recording's tags from its MP4 boxes: any bytes end the walk, read alike from memory and
// from a file, and every value read stands in the file; the input as the episode id of a file
// built by the box grammar written out here reads back as ffmpeg keeps it. The audio check,
// which shares the walk, ends on the same bytes.
#include "FuzzCheck.h"
#include "InputFile.h"
#include "playback/AudioCheck.h"
#include "playback/Mp4Tags.h"

#include <QtEndian>

using namespace soramado;
using namespace soramado::fuzz;

namespace {

using Outcome = Mp4TagReading::Outcome;

QByteArray box(const char* type, const QByteArray& body) {
    QByteArray size(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(8 + body.size()), size.data());
    return size + QByteArray(type, 4) + body;
}

// What ffmpeg's ipod muxer writes around one tag, episode_id ("tven") as UTF-8 text.
QByteArray fileWithEpisodeId(const QByteArray& value) {
    const QByteArray data = box("data", QByteArray("\0\0\0\1\0\0\0\0", 8) + value);
    const QByteArray handler = box("hdlr", QByteArray(8, '\0') + "mdir" + "appl" + QByteArray(9, '\0'));
    const QByteArray meta = box("meta", QByteArray(4, '\0') + handler + box("ilst", box("tven", data)));
    return box("ftyp", "M4A ") + box("mdat", "x") + box("moov", box("udta", meta));
}

bool sameReading(const Mp4TagReading& a, const Mp4TagReading& b) {
    return a.outcome == b.outcome && a.problem == b.problem && a.tags.title == b.tags.title &&
           a.tags.album == b.tags.album && a.tags.date == b.tags.date && a.tags.episodeId == b.tags.episodeId;
}

void checkStandsIn(const QString& value, const QByteArray& bytes, const char* what) {
    // A value that was not UTF-8 was mended in reading and is not in the file as it is.
    if (value.contains(QChar::ReplacementCharacter)) return;
    check(bytes.contains(value.toUtf8()), what, show(value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const InputFile file("input.m4a");
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    const Mp4TagReading memory = readMp4Tags(Mp4Bytes::ofMemory(bytes));
    check(memory.outcome != Outcome::Unreadable, "bytes in memory could not be read", show(memory.problem));
    file.write(std::string_view(bytes.constData(), size));
    check(sameReading(memory, readMp4Tags(Mp4Bytes::ofFile(file.path()))), "the file reads otherwise than its bytes");
    if (memory.outcome == Outcome::Read) {
        checkStandsIn(memory.tags.title, bytes, "a title not in the file");
        checkStandsIn(memory.tags.album, bytes, "an album not in the file");
        checkStandsIn(memory.tags.date, bytes, "a date not in the file");
        checkStandsIn(memory.tags.episodeId, bytes, "an episode id not in the file");
    } else {
        check(memory.tags.episodeId.isEmpty() && memory.tags.title.isEmpty(), "tags of a file not read");
    }

    // ffmpeg keeps a value as a C string, up to its first zero byte.
    const Mp4TagReading built = readMp4Tags(Mp4Bytes::ofMemory(fileWithEpisodeId(bytes)));
    const qsizetype zero = bytes.indexOf('\0');
    check(built.outcome == Outcome::Read, "a well-built file is not read", show(built.problem));
    check(built.tags.episodeId == QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero)),
          "the episode id does not read back", show(built.tags.episodeId));

    (void)readMp4Audio(file.path());
    return 0;
}
