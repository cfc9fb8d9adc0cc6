#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace soramado {

class Library;

// How many backups stay beside the library.
inline constexpr int kLibraryBackups = 3;

// The backups of the library at `libraryPath`, newest first: `<library>.backup-<UTC time>`
// beside it.
QStringList libraryBackups(const QString& libraryPath);

// A copy of the library beside it, made in one step (VACUUM INTO a new file, renamed), named by
// `now`; then only the newest kLibraryBackups stay. Throws AppError when it cannot be written;
// the library itself is never changed.
void backUpLibrary(Library& library, const QDateTime& now);

// What became of a damaged library.
struct LibraryRestore {
    QString library;   // where it was, and is again
    QString setAside;  // where the damaged file now is
    QString problem;   // what opening it said
    QString backup;    // the backup put in its place; empty: none was usable, a new one began
};

// Moves the damaged library at `path` (its journal files with it) aside, to
// `<library>.damaged-<UTC time>`, and copies the newest backup that opens as a good library
// into its place. `problem` is what opening it said. Throws AppError when it cannot be moved.
LibraryRestore restoreLibrary(const QString& path, const QString& problem, const QDateTime& now);

}  // namespace soramado
