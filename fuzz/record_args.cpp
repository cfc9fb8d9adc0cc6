// The ffmpeg and ffplay argument lists built from a stream address and a title.
#include "playback/RecordingFileName.h"
#include "playback/ToolArguments.h"

#include "FuzzCheck.h"

using namespace soramado;
using namespace soramado::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.empty()) return 0;
    // The first byte says how many of the rest make the address; the remainder is the title.
    const std::size_t urlBytes = std::min<std::size_t>(std::size_t(uint8_t(bytes[0])) * 2, bytes.size() - 1);
    const QString url = utf16Of(bytes.substr(1, urlBytes));
    const QString title = utf16Of(bytes.substr(1 + urlBytes));

    const QStringList args = recordArgs(url, title);
    const QStringList expected{"-y", "-http_seekable", "0", "-i", url, "-loglevel", "quiet", "-vn",
                               "-bsf", "aac_adtstoasc", "-acodec", "copy", "-metadata",
                               "title=" + title, recordingFileName(title)};
    check(args == expected, "recording arguments lost their shape", show(args.join(u'|')));
    check(!args.last().startsWith(u'-'), "output file reads as an option", show(args.last()));

    const QStringList base{"-loglevel", "quiet"};
    check(ffplayArgs(base, url) == base + QStringList{url}, "ffplay arguments lost their shape");
    return 0;
}
