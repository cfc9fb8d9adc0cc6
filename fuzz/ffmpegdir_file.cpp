// ffmpegdir.txt: encoding by byte-order mark (UTF-8, UTF-16LE, UTF-16BE, else 8-bit), first line.
#include "FuzzCheck.h"
#include "InputFile.h"
#include "LineChecks.h"
#include "common/TextDecoding.h"
#include "startup/Startup.h"

#include <QFileInfo>
#include <QStringDecoder>

using namespace soramado;
using namespace soramado::fuzz;

namespace {

// Qt's own decoder for the same bytes, an oracle that shares no code with ours. Every
// character is kept: a second mark after the first is text.
QString qtDecoded(QStringConverter::Encoding encoding, std::string_view bytes, bool* failed = nullptr) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (failed) *failed = decoder.hasError();
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const InputFile file("ffmpegdir.txt");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    QString decoded;
    const std::string kind = runExpecting({"EEncodingError"}, [&] { decoded = text::decodeByByteOrderMark(bytes); });
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        const std::string_view content = bytes.substr(3);
        bool qtFailed = false;
        const QString expected = qtDecoded(QStringConverter::Utf8, content, &qtFailed);
        check(kind.empty() == isStrictUtf8(content), "UTF-8 with a mark disagrees with the UTF-8 rules");
        check(kind.empty() == !qtFailed, "UTF-8 with a mark disagrees with Qt's decoder");
        if (kind.empty()) check(decoded == expected, "UTF-8 differs from Qt's decoding");
    } else {
        check(kind.empty(), "only a UTF-8 mark can make decoding fail");
        // UTF-16 is taken unit by unit, lone surrogates included, as Qt's decoder does; an odd
        // last byte is no unit and is dropped, where Qt's decoder would mark it.
        const auto units = [&] { return bytes.substr(2, (bytes.size() - 2) / 2 * 2); };
        if (bytes.starts_with("\xFF\xFE"))
            check(decoded == qtDecoded(QStringConverter::Utf16LE, units()), "UTF-16LE differs from Qt's decoding");
        else if (bytes.starts_with("\xFE\xFF"))
            check(decoded == qtDecoded(QStringConverter::Utf16BE, units()), "UTF-16BE differs from Qt's decoding");
        else check(decoded == qtDecoded(QStringConverter::System, bytes), "8-bit text differs from Qt's decoding");
    }

    // Only the first line counts: a directory that must hold ffmpeg, never anything else.
    file.write(bytes);
    FfmpegLocation location;
    const std::string fileKind = runExpecting({"EEncodingError", "EStringListError"}, [&] {
        location = locateFfmpeg(QStringLiteral("/nonexistent/soramado-fuzz"), file.path());
    });
    if (!kind.empty()) {
        check(fileKind == kind, "file reading fails differently", fileKind);
        return 0;
    }
    const QStringList lines = checkedLines(decoded);
    check((fileKind == "EStringListError") == lines.isEmpty(), "an empty file must fail, and only that", fileKind);
    if (!location.missing) {
        check(location.ffmpegPath == lines.first() + QStringLiteral("/ffmpeg"),
              "ffmpeg is not in the first line's directory");
        check(location.ffplayPath == lines.first() + QStringLiteral("/ffplay"), "ffplay is not beside ffmpeg");
        const QFileInfo ffmpeg(location.ffmpegPath);
        check(ffmpeg.isFile() && ffmpeg.isExecutable(), "ffmpeg found where none is");
    }
    return 0;
}
