/*
 * Keeps timestamped copies beside the library file and puts one back when the library is damaged.
 * backUpLibrary writes a copy under a .part name, renames it, and then prunes the older copies
 * through libraryBackups, which lists them newest first by name. restoreLibrary moves the damaged
 * file and its journal files aside. It then tries each backup in that order until a copy of one
 * opens, and puts that copy in the library's place.
 */
#include "recorder/LibraryBackups.h"

#include "common/AppError.h"
#include "common/SystemError.h"
#include "library/Library.h"
#include "library/LibraryError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>

namespace soramado {

namespace {

// The stamp has a fixed width and is in UTC, so the names sort in time order; the pattern in
// libraryBackups matches exactly this form.
QString stamp(const QDateTime& now) { return now.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")); }

// The empty suffix stands for the database file itself, so loops over kJournals handle it along
// with its journals; mid(1) leaves it out.
const QStringList kJournals = {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};

void renameOrThrow(const QString& from, const QString& to) {
    // On POSIX, rename replaces any existing target in one step, so a backup or a restored library
    // appears whole or not at all.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw LibraryError(QStringLiteral("Cannot move %1 to %2: %3").arg(from, to, systemErrorText(errno)));
}

// Best effort: a file that is already gone is what was wanted, and one that cannot go is found
// and tried again by the next run.
void removeFile(const QString& path) { static_cast<void>(std::remove(QFile::encodeName(path).constData())); }

// Whether the file at `path` opens as a library this build can use.
bool opensWell(const QString& path) {
    try {
        Library::open(path);
        return true;
    } catch (const AppError&) {
        return false;
    }
}

}  // namespace

QStringList libraryBackups(const QString& libraryPath) {
    const QFileInfo library(libraryPath);
    const QRegularExpression name(
        QStringLiteral("^%1\\.backup-\\d{8}T\\d{6}Z$").arg(QRegularExpression::escape(library.fileName())));
    QStringList found;
    for (const QString& entry : QDir(library.absolutePath()).entryList(QDir::Files | QDir::Hidden, QDir::Name))
        if (name.match(entry).hasMatch()) found.prepend(library.absoluteDir().filePath(entry));
    return found;
}

void backUpLibrary(Library& library, const QDateTime& now) {
    const QString target = library.path() + QStringLiteral(".backup-") + stamp(now);
    const QString partial = target + QStringLiteral(".part");
    // A .part file left behind by a failed backup under the same name is cleared before the copy.
    removeFile(partial);
    try {
        library.copyTo(partial);
        renameOrThrow(partial, target);
    } catch (...) {
        removeFile(partial);
        throw;
    }
    const QStringList backups = libraryBackups(library.path());
    // Every backup after the first kLibraryBackups, which are the newest, is removed; with four
    // backups present, the oldest one goes.
    for (qsizetype i = kLibraryBackups; i < backups.size(); ++i) removeFile(backups.at(i));
}

LibraryRestore restoreLibrary(const QString& path, const QString& problem, const QDateTime& now) {
    // setAside is fixed before anything moves; backup stays empty until a copy is put in place.
    LibraryRestore restore{path, path + QStringLiteral(".damaged-") + stamp(now), problem, {}};
    for (const QString& suffix : kJournals)
        if (QFileInfo::exists(path + suffix)) renameOrThrow(path + suffix, restore.setAside + suffix);
    for (const QString& backup : libraryBackups(path)) {
        const QString copy = path + QStringLiteral(".restoring");
        removeFile(copy);
        // A backup that cannot be copied or does not open is passed over for the next older one.
        if (QFile::copy(backup, copy) && opensWell(copy)) {
            for (const QString& suffix : kJournals) removeFile(path + suffix);
            // Opening made it a WAL file, now checkpointed into the copy itself.
            for (const QString& suffix : kJournals.mid(1)) removeFile(copy + suffix);
            renameOrThrow(copy, path);
            restore.backup = backup;
            return restore;
        }
        // The failed copy and any journal files its opening made are cleared before the next
        // backup is tried.
        for (const QString& suffix : kJournals) removeFile(copy + suffix);
    }
    // No backup worked: the damaged file is set aside, nothing is left at path, and backup stays
    // empty.
    return restore;
}

}  // namespace soramado
