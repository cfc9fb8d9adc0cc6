#include "playback/Mp4Tags.h"

#include <QtEndian>

#include <optional>

namespace soramado {
namespace {

// A tag soramado writes is a line of text; a larger item is left to ffprobe.
constexpr qint64 kMaxTagBytes = 64 * 1024;
// The type of a "data" box that holds UTF-8 text.
constexpr quint32 kUtf8Data = 1;

using Outcome = Mp4TagReading::Outcome;

// What the walk below "moov" found; `other` set once tags turn up in a form not read here.
struct TagSearch {
    const Mp4Bytes& bytes;
    RecordingTags tags;
    bool broken = false;
    QString other;
};

// "\251" is the (c) sign that starts the names of the iTunes items QuickTime had first.
QString* fieldFor(RecordingTags& tags, const QByteArray& item) {
    if (item == "\251nam") return &tags.title;
    if (item == "\251alb") return &tags.album;
    if (item == "\251day") return &tags.date;
    if (item == "tven") return &tags.episodeId;
    return nullptr;
}

// The value of the item's first "data" box into `field`; a later item of the same name wins,
// as with ffmpeg.
void readItem(TagSearch& search, const Mp4Box& item, QString& field) {
    std::optional<Mp4Box> data;
    search.broken |= !walkMp4Children(search.bytes, item, 0, [&](const Mp4Box& box) {
        if (box.type == "data" && !data) data = box;
    });
    if (!data) return;
    if (data->bodyBytes() > kMaxTagBytes) {
        search.other = QStringLiteral("a tag of %1 bytes").arg(data->bodyBytes());
        return;
    }
    const QByteArray body = search.bytes.read(data->body(), data->bodyBytes());
    if (body.size() < 8) {
        search.broken = true;
        return;
    }
    const quint32 type = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(body.constData()));
    if (type != kUtf8Data) {
        search.other = QStringLiteral("a tag of data type %1").arg(type);
        return;
    }
    // ffmpeg keeps a value as a C string: it ends at the first zero byte.
    QByteArray value = body.mid(8);
    if (const qsizetype zero = value.indexOf('\0'); zero >= 0) value.truncate(zero);
    field = QString::fromUtf8(value);
}

void readList(TagSearch& search, const Mp4Box& list) {
    search.broken |= !walkMp4Children(search.bytes, list, 0, [&](const Mp4Box& item) {
        if (item.type == "----") search.other = QStringLiteral("freeform items");
        else if (QString* field = fieldFor(search.tags, item.type)) readItem(search, item, *field);
    });
}

void readMeta(TagSearch& search, const Mp4Box& meta) {
    // An ISO "meta" is a full box (version and flags first); a QuickTime one is not.
    const qint64 skip = meta.bodyBytes() >= 8 && search.bytes.read(meta.body() + 4, 4) == "hdlr" ? 0 : 4;
    QByteArray handler;
    std::optional<Mp4Box> list;
    search.broken |= !walkMp4Children(search.bytes, meta, skip, [&](const Mp4Box& box) {
        if (box.type == "hdlr" && box.bodyBytes() >= 12) handler = search.bytes.read(box.body() + 8, 4);
        else if (box.type == "ilst" && !list) list = box;
    });
    if (handler != "mdir") search.other = QStringLiteral("a handler other than \"mdir\"");
    else if (list) readList(search, *list);
}

Mp4TagReading unreadable(const Mp4Bytes& bytes) { return {Outcome::Unreadable, {}, bytes.problem()}; }

}  // namespace

Mp4TagReading readMp4Tags(const Mp4Bytes& bytes) {
    if (bytes.failed()) return unreadable(bytes);
    // The first "moov" counts, as with ffmpeg. Boxes after it need not hold together: a file
    // with bytes appended is still read.
    std::optional<Mp4Box> moov;
    walkMp4Boxes(bytes, 0, bytes.size(), 0, [&](const Mp4Box& box) {
        if (box.type == "moov" && !moov) moov = box;
    });
    if (bytes.failed()) return unreadable(bytes);
    if (!moov) return {Outcome::Unknown, {}, QStringLiteral("no MP4 index (\"moov\") was found")};

    TagSearch search{bytes, {}, false, {}};
    search.broken |= !walkMp4Children(bytes, *moov, 0, [&](const Mp4Box& box) {
        if (box.type == "meta") {
            search.other = QStringLiteral("a \"meta\" outside \"udta\"");
        } else if (box.type == "udta") {
            search.broken |= !walkMp4Children(bytes, box, 0, [&](const Mp4Box& inner) {
                if (inner.type == "meta") readMeta(search, inner);
                else if (inner.type.startsWith('\251')) search.other = QStringLiteral("QuickTime strings");
            });
        }
    });
    if (bytes.failed()) return unreadable(bytes);
    if (search.broken) return {Outcome::Unknown, {}, QStringLiteral("the MP4 index does not hold together")};
    if (!search.other.isEmpty())
        return {Outcome::Unknown, {}, QStringLiteral("its tags are in a form not read here (%1)").arg(search.other)};
    return {Outcome::Read, search.tags, {}};
}

}  // namespace soramado
