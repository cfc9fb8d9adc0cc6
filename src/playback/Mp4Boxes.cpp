/*
 * Opens an MP4 file, or wraps bytes already in memory, and walks its boxes by reading each header
 * where it lies. boxAt decodes one header, in its 32-bit, 64-bit or to-the-end form. walkMp4Boxes
 * steps from box to box until the range is used up, and walkMp4Children runs the same walk one
 * level deeper, inside a box's body.
 */
#include "playback/Mp4Boxes.h"

#include "common/SystemError.h"

#include <QFile>
#include <QtEndian>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace soramado {

Mp4Bytes Mp4Bytes::ofFile(const QString& file) {
    Mp4Bytes bytes;
    // O_NONBLOCK keeps the open from blocking on a FIFO; the S_ISREG check below then refuses
    // anything that is not a regular file.
    bytes.fd_.reset(::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat info {};
    if (!bytes.fd_ || fstat(bytes.fd_.get(), &info) != 0) {
        bytes.problem_ = systemErrorText(errno);
        bytes.fd_.reset();
    } else if (!S_ISREG(info.st_mode)) {
        bytes.problem_ = QStringLiteral("it is not a regular file");
        bytes.fd_.reset();
    } else {
        bytes.size_ = info.st_size;
    }
    return bytes;
}

Mp4Bytes Mp4Bytes::ofMemory(QByteArray bytes) {
    Mp4Bytes memory;
    memory.size_ = bytes.size();
    memory.memory_ = std::move(bytes);
    return memory;
}

QByteArray Mp4Bytes::read(qint64 offset, qint64 count) const {
    if (offset < 0 || count <= 0 || offset >= size_) return {};
    count = std::min(count, size_ - offset);
    // An empty fd means the bytes came from ofMemory.
    if (!fd_) return memory_.mid(offset, count);
    QByteArray out(count, Qt::Uninitialized);
    qint64 got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd_.get(), out.data() + got, static_cast<size_t>(count - got), offset + got);
        if (n < 0 && errno == EINTR) continue;
        // The error is kept in the mutable problem_, and the bytes read before it are returned.
        if (n < 0) problem_ = systemErrorText(errno);
        if (n <= 0) break;
        got += n;
    }
    out.truncate(got);
    return out;
}

namespace {

// The box whose header starts at `offset`, when it ends at or before `end`.
std::optional<Mp4Box> boxAt(const Mp4Bytes& bytes, qint64 offset, qint64 end, int depth) {
    // Sixteen bytes cover a 64-bit size; near `end` fewer are read, and fewer than 8 means no box
    // fits.
    const QByteArray head = bytes.read(offset, std::min<qint64>(16, end - offset));
    if (head.size() < 8) return std::nullopt;
    const auto* at = reinterpret_cast<const uchar*>(head.constData());
    Mp4Box box{head.mid(4, 4), offset, 8, qFromBigEndian<quint32>(at), depth};
    if (box.totalBytes == 1) {
        if (head.size() < 16) return std::nullopt;
        box.headerBytes = 16;
        // Past 2^63 the size reads as negative, and is refused below.
        box.totalBytes = static_cast<qint64>(qFromBigEndian<quint64>(at + 8));
    } else if (box.totalBytes == 0) {
        // The last box, to the end of what holds it.
        box.totalBytes = end - offset;
    }
    // Refuses a box smaller than its own header, which would also keep the walk from moving
    // forward, or one that runs past `end`.
    if (box.totalBytes < box.headerBytes || box.totalBytes > end - offset) return std::nullopt;
    return box;
}

}  // namespace

bool walkMp4Boxes(const Mp4Bytes& bytes, qint64 from, qint64 to, int depth,
                  const std::function<void(const Mp4Box&)>& visit) {
    if (depth > kMaxMp4Depth || from < 0 || to > bytes.size()) return false;
    for (int count = 0; from < to; ++count) {
        if (count == kMaxMp4Siblings) return false;
        const std::optional<Mp4Box> box = boxAt(bytes, from, to, depth);
        if (!box) return false;
        visit(*box);
        from = box->end();
    }
    return from == to;
}

bool walkMp4Children(const Mp4Bytes& bytes, const Mp4Box& parent, qint64 skip,
                     const std::function<void(const Mp4Box&)>& visit) {
    // A skip larger than the body would start the walk past the parent's end.
    if (skip > parent.bodyBytes()) return false;
    return walkMp4Boxes(bytes, parent.body() + skip, parent.end(), parent.depth + 1, visit);
}

}  // namespace soramado
