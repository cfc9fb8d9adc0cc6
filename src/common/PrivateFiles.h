#pragma once

#include <QByteArray>
#include <QString>

namespace soramado {

// Creates the folder and any missing parent with mode 0700, as the XDG base directory rules
// ask. Throws AppError "EFCreateError" naming the folder that could not be made.
void makePrivateFolder(const QString& folder);

// Who may read a file that replaceFile makes anew: the user alone (0600), or whoever the umask
// lets read any new file (0666 less the umask), as for a recording that a web server serves.
enum class NewFileAccess { Private, AsUmaskAllows };

// Replaces `path` with `bytes`: written to a new file in the same folder, synced, renamed over
// the old one, and the folder synced, so that a crash leaves the old file or the new one.
// A symbolic link at `path` is refused, never written through. The old file's mode is kept;
// a new file gets `access`. Throws AppError "EFCreateError" naming the file and what failed.
void replaceFile(const QString& path, const QByteArray& bytes, NewFileAccess access = NewFileAccess::Private);

}  // namespace soramado
