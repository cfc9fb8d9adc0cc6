#pragma once

#include <QString>

namespace soramado {

// Whether a stream address from a feed may be handed to libvlc, ffplay or ffmpeg: an
// absolute http:// or https:// URL with a host, holding no spaces and no control characters.
// Anything else could be read as an option, smuggle header lines into a request, or name
// a protocol that listens or reads local files.
bool isPlayableStreamUrl(const QString& url);

// The message shown instead of starting an episode whose address fails that check.
QString unplayableStreamMessage(const QString& title);

}  // namespace soramado
