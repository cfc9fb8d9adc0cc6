#pragma once

#include <QString>

namespace soramado {

// What a finished recording holds.
struct AudioCheck {
    bool holdsAudio = false;
    // What the file really holds: its sound samples, counted. A stream that lost part of
    // itself on the way may still declare its whole length in the header.
    double seconds = 0;
    // Why it does not hold audio, for the user.
    QString problem;
};

// readMp4Audio's view of `file`, then, when it holds audio and `ffprobePath` names a program
// that runs, ffprobe's (which reads the sound itself); the length is the shorter of the two.
AudioCheck checkRecordedAudio(const QString& file, const QString& ffprobePath);
// The same for the file open as `fd`.
AudioCheck checkRecordedAudio(int fd, const QString& ffprobePath);

// A reading of the MP4 boxes that needs no other program: the top-level boxes must fill the
// file exactly (a cut-off file does not), with a non-empty "mdat", and "moov" must hold a
// sound track ("hdlr" of type "soun") and a length ("mvhd"). The length held is the track's
// sample count ("stts") at the sample length most samples have.
AudioCheck readMp4Audio(const QString& file);

// "ffprobe" in the directory of `ffmpegPath` when it is there and executable, else empty.
QString ffprobeBeside(const QString& ffmpegPath);

}  // namespace soramado
