// The recording's file name from a programme title.
#include "FuzzCheck.h"
#include "common/TextDecoding.h"
#include "playback/RecordingFileName.h"

#include <QFile>

using namespace soramado;
using namespace soramado::fuzz;

namespace {

// What a file name may not hold here: the characters Windows refuses, "/" above all, the C0
// and C1 controls, and the bidirectional controls.
bool isForbidden(char32_t c) {
    return std::u32string_view(U"\\/:*?\"<>|").find(c) != std::u32string_view::npos || c < 0x20 || c == 0x7f ||
           (c >= 0x80 && c < 0xa0) || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString title = utf16Of({reinterpret_cast<const char*>(data), size});
    const QString name = recordingFileName(title);

    // "./" only ever guards a name that would read as an option.
    QString file = name;
    if (file.startsWith(QStringLiteral("./"))) {
        file.remove(0, 2);
        check(file.startsWith(u'-'), "\"./\" in front of a name that needs none", show(name));
    }
    check(!name.startsWith(u'-'), "name starts with \"-\"", show(name));
    check(!file.startsWith(u'.'), "hidden or special name", show(name));
    check(file.endsWith(QStringLiteral(".m4a")), "name does not end in .m4a", show(name));
    check(QFile::encodeName(file).size() <= kMaxFileNameBytes, "name too long for the file system");
    const QList<uint> points = file.toUcs4();
    for (uint c : points) check(!isForbidden(c), "name holds a forbidden character", show(name));

    // The name is the title's longest whole-character prefix that fits, with each forbidden
    // character (and each leading dot) made "_"; "_" alone for an empty title.
    QString full;
    bool leading = true;
    for (char32_t c : title.toUcs4()) {
        leading = leading && c == U'.';
        full += isForbidden(c) || leading ? QStringLiteral("_") : text::fromCodePoint(c);
    }
    const QString stem = file.chopped(4);
    if (title.isEmpty()) check(stem == QStringLiteral("_"), "empty title without \"_\"", show(name));
    else check(full.startsWith(stem), "name is not taken from the title", show(name));
    if (stem.size() < full.size()) {
        const qsizetype next = full.at(stem.size()).isHighSurrogate() ? 2 : 1;
        check(QFile::encodeName(stem + full.mid(stem.size(), next) + QStringLiteral(".m4a")).size() > kMaxFileNameBytes,
              "title cut shorter than needed", show(name));
    }
    return 0;
}
