// The ffmpeg and ffplay argument lists built from a stream address and a title.
#include "FuzzCheck.h"
#include "playback/RecordingFileName.h"
#include "playback/StreamUrl.h"
#include "playback/ToolArguments.h"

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
    const QStringList expected{"-y",
                               "-http_seekable",
                               "0",
                               "-rw_timeout",
                               "30000000",
                               "-protocol_whitelist",
                               "http,https,tcp,tls,crypto",
                               "-i",
                               url,
                               "-loglevel",
                               "level+info",
                               "-nostats",
                               "-vn",
                               "-bsf",
                               "aac_adtstoasc",
                               "-acodec",
                               "copy",
                               "-metadata",
                               "title=" + title,
                               recordingFileName(title)};
    check(args == expected, "recording arguments lost their shape", show(args.join(u'|')));
    check(!args.last().startsWith(u'-'), "output file reads as an option", show(args.last()));

    const QStringList base{"-loglevel", "quiet"};
    check(ffplayArgs(base, url) ==
              base + QStringList{"-rw_timeout", "30000000", "-protocol_whitelist", "http,https,tcp,tls,crypto", url},
          "ffplay arguments lost their shape");

    // A playable address can be read as nothing but a URL, and carries no line breaks.
    if (isPlayableStreamUrl(url)) {
        check(url.startsWith(QStringLiteral("http://")) || url.startsWith(QStringLiteral("https://")),
              "playable address without http(s)", show(url));
        check(!url.contains(u'\r') && !url.contains(u'\n') && !url.contains(u' '), "playable address with a break",
              show(url));
    }
    return 0;
}
