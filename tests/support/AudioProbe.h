#pragma once

#include <QString>

namespace soramado::test {

// What ffprobe says of a recording: the codec of its one audio stream (empty when it has
// none or more than one stream), its length and its title tag.
struct AudioProbe {
    QString codec;
    double seconds = 0;
    QString title;
};

// Runs ffprobe (at most 30 s); an empty probe when it fails.
AudioProbe probeAudio(const QString& file);

}  // namespace soramado::test
