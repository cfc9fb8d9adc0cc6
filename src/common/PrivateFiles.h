#pragma once

#include <QByteArray>
#include <QString>

namespace soramado {

// Creates the folder and any missing parent with mode 0700, as the XDG base directory rules
// ask. Throws AppError "EFCreateError" naming the folder that could not be made.
void makePrivateFolder(const QString& folder);

// Replaces `path` with `bytes`: written to a new file in the same folder, synced, renamed over
// the old one, and the folder synced, so that a crash leaves the old file or the new one.
// A symbolic link at `path` is refused, never written through. The old file's mode is kept;
// a new file gets 0600. Throws AppError "EFCreateError" naming the file and what failed.
void replaceFile(const QString& path, const QByteArray& bytes);

}  // namespace soramado
