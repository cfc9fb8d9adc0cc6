#pragma once

#include "common/UniqueFd.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace soramado {

// The bytes of an MP4 file whose boxes are walked: the file itself, read only where a box is
// looked at (its tags are found without reading its sample tables), or bytes read before.
class Mp4Bytes {
public:
    // Never waits on a FIFO or device put in the file's place: such a file is not opened.
    static Mp4Bytes ofFile(const QString& file);
    static Mp4Bytes ofMemory(QByteArray bytes);

    qint64 size() const { return size_; }
    // At most `count` bytes from `offset`: fewer at the end, or when reading failed.
    QByteArray read(qint64 offset, qint64 count) const;
    // True once the file could not be opened or a read failed, and why.
    bool failed() const { return !problem_.isEmpty(); }
    const QString& problem() const { return problem_; }

private:
    UniqueFd fd_;
    QByteArray memory_;
    qint64 size_ = 0;
    mutable QString problem_;
};

// One box: its four-letter type and where it lies in the bytes it was read from.
struct Mp4Box {
    QByteArray type;
    qint64 offset = 0;
    qint64 headerBytes = 0;
    qint64 totalBytes = 0;
    // How many boxes hold it: 0 for one at the top of the file.
    int depth = 0;

    qint64 body() const { return offset + headerBytes; }
    qint64 bodyBytes() const { return totalBytes - headerBytes; }
    qint64 end() const { return offset + totalBytes; }
};

// Boxes held deeper than this are not read: a recording's deepest is six down
// (moov/trak/mdia/minf/stbl/stts), and a hostile file must not make the walk recurse without end.
constexpr int kMaxMp4Depth = 8;
// Boxes walked side by side at most; past it a file is not read, however small each box.
constexpr int kMaxMp4Siblings = 100000;

// Calls `visit` for each box of [from, to) of `bytes` in turn, the boxes being `depth` deep.
// True when they fill the range exactly. False, after visiting those before it, at a box that
// does not fit the range, a read that fails (bytes.failed()), too many boxes, or too deep.
bool walkMp4Boxes(const Mp4Bytes& bytes, qint64 from, qint64 to, int depth,
                  const std::function<void(const Mp4Box&)>& visit);

// The same for the boxes that fill the body of `parent` after its first `skip` bytes (the
// version and flags of a full box).
bool walkMp4Children(const Mp4Bytes& bytes, const Mp4Box& parent, qint64 skip,
                     const std::function<void(const Mp4Box&)>& visit);

}  // namespace soramado
