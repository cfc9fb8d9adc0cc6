// ffmpegdir.txt: encoding by byte-order mark (UTF-8, UTF-16LE, UTF-16BE, else 8-bit), first line.
#include "common/TextDecoding.h"
#include "startup/Startup.h"

#include "FuzzCheck.h"
#include "InputFile.h"
#include "LineChecks.h"

#include <QFileInfo>

using namespace soramado;
using namespace soramado::fuzz;

namespace {

QString utf16Units(std::string_view bytes, bool bigEndian) {
    QString out;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        out.append(QChar(bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a)));
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const InputFile file("ffmpegdir.txt");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    QString decoded;
    const std::string kind = runExpecting({"EEncodingError"}, [&] { decoded = text::decodeByByteOrderMark(bytes); });
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        const std::string_view content = bytes.substr(3);
        check(kind.empty() == isStrictUtf8(content), "UTF-8 with a mark disagrees with the UTF-8 rules");
        if (kind.empty())
            check(decoded.toUtf8() == QByteArray(content.data(), qsizetype(content.size())), "UTF-8 decoding is not exact");
    } else {
        check(kind.empty(), "only a UTF-8 mark can make decoding fail");
        if (bytes.starts_with("\xFF\xFE")) check(decoded == utf16Units(bytes.substr(2), false), "UTF-16LE differs");
        else if (bytes.starts_with("\xFE\xFF")) check(decoded == utf16Units(bytes.substr(2), true), "UTF-16BE differs");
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
        check(location.ffmpegPath == lines.first() + QStringLiteral("/ffmpeg"), "ffmpeg is not in the first line's directory");
        check(location.ffplayPath == lines.first() + QStringLiteral("/ffplay"), "ffplay is not beside ffmpeg");
        const QFileInfo ffmpeg(location.ffmpegPath);
        check(ffmpeg.isFile() && ffmpeg.isExecutable(), "ffmpeg found where none is");
    }
    return 0;
}
