#pragma once

#include <QString>

namespace soramado {

// What a finished recording holds.
struct AudioCheck {
    bool holdsAudio = false;
    double seconds = 0;
    // Why it does not hold audio, for the user.
    QString problem;
};

// readMp4Audio's view of `file`, then, when it holds audio and `ffprobePath` names a program
// that runs, ffprobe's (which reads the sound itself; its length is the one given).
AudioCheck checkRecordedAudio(const QString& file, const QString& ffprobePath);

// A reading of the MP4 boxes that needs no other program: the top-level boxes must fill the
// file exactly (a cut-off file does not), with a non-empty "mdat", and "moov" must hold a
// sound track ("hdlr" of type "soun") and a length ("mvhd").
AudioCheck readMp4Audio(const QString& file);

// "ffprobe" in the directory of `ffmpegPath` when it is there and executable, else empty.
QString ffprobeBeside(const QString& ffmpegPath);

}  // namespace soramado
