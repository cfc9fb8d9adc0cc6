#pragma once

#include <QString>

namespace soramado {

// The longest file name, in bytes of its 8-bit (UTF-8) form, that Linux file systems take.
inline constexpr int kMaxFileNameBytes = 255;

// The recording's file name in the working directory: `title` + ".m4a", with
// \ / : * ? " < > |, control characters, bidirectional controls and leading dots replaced
// by "_", and "_" for an empty title, so that the name is never hidden nor special. A name
// that would start with "-" gets "./" in front so that ffmpeg cannot read it as an option; a
// name too long for the file system loses characters at the end of the title (whole
// characters, ".m4a" kept).
QString recordingFileName(const QString& title);

// The length of `text` as a file name, in bytes of its 8-bit form.
int encodedBytes(const QString& text);

// The longest start of `text`, in whole characters, whose 8-bit form has at most `maxBytes`.
QString cutToEncodedBytes(const QString& text, int maxBytes);

// `text` + `extension` as one path component by the same rules (so never "", "." nor "..");
// no "./" is added: the caller puts the name behind a directory.
QString safeFileName(const QString& text, const QString& extension = {});

}  // namespace soramado
