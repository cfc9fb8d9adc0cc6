#include "playback/AudioCheck.h"

#include "common/ChildProcess.h"
#include "common/ExecutableFile.h"
#include "playback/Mp4Boxes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace soramado {
namespace {

// Beyond this, a "moov" of a sound recording is not believed.
constexpr qint64 kMaxMoovBytes = 64 * 1024 * 1024;

struct MoovFindings {
    bool sound = false;
    std::optional<double> seconds;
    // The sound track's length counted from its samples, each as long as most of them are.
    std::optional<double> heldSeconds;
};

// What one "trak" says.
struct TrackFindings {
    bool sound = false;
    quint32 timescale = 0;
    quint64 samples = 0;
    // The sample length most samples have, and how many have it.
    quint32 commonDelta = 0;
    quint32 commonCount = 0;
};

// Looks through the boxes held by `parent` for the sound handler, the movie header and,
// inside a track, the media header and the sample times.
void searchMoov(const Mp4Bytes& bytes, const Mp4Box& parent, MoovFindings& found, TrackFindings* track) {
    walkMp4Children(bytes, parent, 0, [&](const Mp4Box& box) {
        const qint64 bodyBytes = box.bodyBytes();
        // The fields read below; the sample times are read whole, as the "moov" is.
        const QByteArray body = box.type == "stts" ? bytes.read(box.body(), bodyBytes)
                                                   : bytes.read(box.body(), std::min<qint64>(bodyBytes, 32));
        const auto* data = reinterpret_cast<const uchar*>(body.constData());
        if (box.type == "trak") {
            TrackFindings inner;
            searchMoov(bytes, box, found, &inner);
            // A gap in the stream shows as one long sample: what the file holds is the count
            // of samples at their common length, not the sum of their lengths.
            if (inner.sound && inner.timescale > 0 && inner.samples > 0)
                found.heldSeconds = static_cast<double>(inner.samples) * inner.commonDelta / inner.timescale;
        } else if (box.type == "mdia" || box.type == "minf" || box.type == "stbl") {
            searchMoov(bytes, box, found, track);
        } else if (box.type == "hdlr" && bodyBytes >= 12) {
            const bool sound = body.mid(8, 4) == "soun";
            found.sound = found.sound || sound;
            if (track != nullptr) track->sound = track->sound || sound;
        } else if (box.type == "mvhd" && bodyBytes >= 20) {
            const bool wide = data[0] == 1;
            if (!wide || bodyBytes >= 32) {
                const quint32 timescale = qFromBigEndian<quint32>(data + (wide ? 20 : 12));
                const quint64 duration = wide ? qFromBigEndian<quint64>(data + 24) : qFromBigEndian<quint32>(data + 16);
                if (timescale > 0) found.seconds = static_cast<double>(duration) / timescale;
            }
        } else if (box.type == "mdhd" && track != nullptr && bodyBytes >= 16) {
            const bool wide = data[0] == 1;
            if (!wide || bodyBytes >= 24) track->timescale = qFromBigEndian<quint32>(data + (wide ? 20 : 12));
        } else if (box.type == "stts" && track != nullptr && bodyBytes >= 8) {
            const quint32 entries = qFromBigEndian<quint32>(data + 4);
            for (qint64 i = 0; i < entries && 8 + (i + 1) * 8 <= bodyBytes; ++i) {
                const quint32 count = qFromBigEndian<quint32>(data + 8 + i * 8);
                const quint32 delta = qFromBigEndian<quint32>(data + 12 + i * 8);
                track->samples += count;
                if (count > track->commonCount) {
                    track->commonCount = count;
                    track->commonDelta = delta;
                }
            }
        }
    });
}

AudioCheck noAudio(const QString& problem) { return {false, 0, problem}; }

}  // namespace

AudioCheck readMp4Audio(const QString& file) {
    const Mp4Bytes bytes = Mp4Bytes::ofFile(file);
    if (bytes.failed()) return noAudio(QStringLiteral("the file cannot be read"));
    bool media = false;
    std::optional<Mp4Box> moovBox;
    const bool whole = walkMp4Boxes(bytes, 0, bytes.size(), 0, [&](const Mp4Box& box) {
        if (box.type == "mdat" && box.bodyBytes() > 0) media = true;
        if (box.type == "moov") moovBox = box;
    });
    if (bytes.failed()) return noAudio(QStringLiteral("the file cannot be read"));
    if (!whole) return noAudio(QStringLiteral("the file is cut off or not an MP4 file"));
    MoovFindings found;
    if (moovBox) {
        if (moovBox->totalBytes > kMaxMoovBytes) return noAudio(QStringLiteral("the file's index is too large"));
        // Read at once: its sample tables are read whole anyway.
        const Mp4Bytes moov = Mp4Bytes::ofMemory(bytes.read(moovBox->offset, moovBox->totalBytes));
        if (moov.size() != moovBox->totalBytes) return noAudio(QStringLiteral("the file cannot be read"));
        searchMoov(moov, {moovBox->type, 0, moovBox->headerBytes, moovBox->totalBytes, 0}, found, nullptr);
    }
    if (!media || !found.sound || !found.seconds || *found.seconds <= 0)
        return noAudio(QStringLiteral("the file holds no audio"));
    return {true, found.heldSeconds.value_or(*found.seconds), {}};
}

namespace {

AudioCheck checkAudio(const QString& file, const QString& ffprobePath, const std::vector<int>& keepOpen) {
    // ffprobe forgives a file cut short by a few bytes; the box reading does not.
    AudioCheck boxes = readMp4Audio(file);
    if (!boxes.holdsAudio || ffprobePath.isEmpty()) return boxes;
    std::vector<std::string> argv{QFile::encodeName(ffprobePath).toStdString(),
                                  "-v",
                                  "error",
                                  "-select_streams",
                                  "a",
                                  "-show_entries",
                                  "stream=codec_type:format=duration",
                                  "-of",
                                  "default=noprint_wrappers=1",
                                  QFile::encodeName(file).toStdString()};
    bool audio = false;
    std::optional<double> seconds;
    QByteArray lastError;
    ChildOptions options;
    options.keepOpen = keepOpen;
    options.outputLine = [&](std::string_view line) {
        if (line == "codec_type=audio") audio = true;
        if (line.starts_with("duration=")) {
            bool ok = false;
            const double value = QByteArray(line.data() + 9, qsizetype(line.size() - 9)).toDouble(&ok);
            if (ok) seconds = value;
        }
    };
    options.errorLine = [&](std::string_view line) {
        const QByteArray text = QByteArray(line.data(), qsizetype(line.size())).trimmed();
        if (!text.isEmpty()) lastError = text;
    };
    // Reading the headers of a local file takes moments; a stuck ffprobe must not hold the recording.
    options.timeLimit = std::chrono::minutes(2);
    const ChildResult end = runChild(argv, options);
    if (end.outcome == ChildResult::Outcome::NotStarted) return boxes;
    if (end.outcome != ChildResult::Outcome::Exited || end.exitCode != 0)
        return noAudio(QStringLiteral("ffprobe cannot read the file: %1").arg(QString::fromUtf8(lastError)));
    if (!audio || !seconds || *seconds <= 0) return noAudio(QStringLiteral("the file holds no audio"));
    // The header's length counts only as far as the file holds samples.
    return {true, std::min(*seconds, boxes.seconds), {}};
}

}  // namespace

AudioCheck checkRecordedAudio(const QString& file, const QString& ffprobePath) {
    return checkAudio(file, ffprobePath, {});
}

AudioCheck checkRecordedAudio(int fd, const QString& ffprobePath) {
    // The descriptor, opened anew by its number: no name on the way that another process
    // could have replaced.
    return checkAudio(QStringLiteral("/proc/self/fd/%1").arg(fd), ffprobePath, {fd});
}

QString ffprobeBeside(const QString& ffmpegPath) {
    const QFileInfo ffmpeg(ffmpegPath);
    if (!ffmpegPath.contains(u'/')) return {};
    const QString ffprobe = ffmpeg.dir().filePath(QStringLiteral("ffprobe"));
    return isExecutableFile(ffprobe) ? ffprobe : QString();
}

}  // namespace soramado
