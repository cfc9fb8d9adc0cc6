// The duration held in an aa_contents_id: whole seconds >= 0, or an AppError of a known kind.
#include "FuzzCheck.h"
#include "catalogue/EpisodeDuration.h"

#include <QDateTime>

#include <cstring>
#include <limits>

using namespace soramado;
using namespace soramado::fuzz;

namespace {

// Instants whose year has four digits at any offset.
constexpr qint64 kFirstSecond = -30'000'000'000;  // year 1019
constexpr qint64 kLastSecond = 253'000'000'000;   // year 9987

template <typename T>
T take(std::string_view& bytes) {
    T value{};
    const std::size_t n = std::min(sizeof(T), bytes.size());
    std::memcpy(&value, bytes.data(), n);
    bytes.remove_prefix(n);
    return value;
}

struct Instant {
    qint64 msecs;
    QString text;
};

// An instant written as an ISO 8601 date-time with milliseconds and an offset.
Instant instantFrom(std::string_view& bytes) {
    const auto raw = take<uint64_t>(bytes);
    const qint64 seconds = kFirstSecond + qint64(raw % uint64_t(kLastSecond - kFirstSecond));
    const int millis = take<uint16_t>(bytes) % 1000;
    const int offsetMinutes = take<uint16_t>(bytes) % (2 * 24 * 60 - 1) - (24 * 60 - 1);
    const qint64 msecs = seconds * 1000 + millis;
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, offsetMinutes * 60);
    const int absolute = std::abs(offsetMinutes);
    const QString offset = QStringLiteral("%1%2:%3")
                               .arg(QChar(offsetMinutes < 0 ? u'-' : u'+'))
                               .arg(absolute / 60, 2, 10, QLatin1Char('0'))
                               .arg(absolute % 60, 2, 10, QLatin1Char('0'));
    return {msecs, local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + offset};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.empty()) return 0;
    const bool structured = bytes.front() & 1;
    bytes.remove_prefix(1);

    if (!structured) {
        // Any id a feed can hold (JSON strings are valid UTF-8).
        const QString id = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        int32_t seconds = 0;
        const std::string kind = runExpecting({"EDateTimeException", "EConvertError", "ERangeError"},
                                              [&] { seconds = EpisodeDuration(id); });
        if (kind.empty()) check(seconds >= 0, "negative duration");
        return 0;
    }

    // A well-formed id: the duration is the distance between the two instants.
    const Instant start = instantFrom(bytes);
    const Instant end = instantFrom(bytes);
    QString prefix = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    prefix.remove(u';').remove(u'_');
    const QString id = prefix + u';' + start.text + u'_' + end.text;
    int32_t seconds = 0;
    const std::string kind = runExpecting({"ERangeError"}, [&] { seconds = EpisodeDuration(id); });
    const qint64 expected = std::abs(end.msecs - start.msecs) / 1000;
    if (expected > std::numeric_limits<int32_t>::max()) {
        check(kind == "ERangeError", "a duration past 32 bits must fail", show(id));
        return 0;
    }
    check(kind.empty() && seconds == expected, "wrong duration",
          show(id) + " gave " + std::to_string(seconds) + ", expected " + std::to_string(expected));
    return 0;
}
