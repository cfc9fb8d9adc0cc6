/*
 * Creates folders with mode 0700 and replaces files whole. The new content goes to a hidden
 * temporary file beside the target, is synced, and is renamed over the target, so a reader sees
 * either the old file or the new one. TemporaryFile owns that temporary file until the rename and
 * removes it if anything throws before then. Failures become LibraryError carrying the system's
 * error text.
 */
#include "library/PrivateFiles.h"

#include "common/SystemError.h"
#include "library/LibraryError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace soramado {
namespace {

// Closes the descriptor and removes the file unless released.
class TemporaryFile {
public:
    // mkostemp fills in the trailing XXXXXX of path_ in place, so path() then names the file it
    // made; fd_ is -1 when it fails.
    explicit TemporaryFile(QByteArray path) : path_(std::move(path)) { fd_ = ::mkostemp(path_.data(), O_CLOEXEC); }
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        // fd_ is -1 only when no file was made, so an open or closed (-2) file is unlinked unless
        // keep() was called.
        if (!kept_ && fd_ != -1) ::unlink(path_.constData());
    }
    int fd() const { return fd_; }
    const QByteArray& path() const { return path_; }
    int close() {
        const int result = ::close(fd_);
        fd_ = -2;  // closed, still to be removed unless kept
        return result;
    }
    void keep() { kept_ = true; }

private:
    QByteArray path_;
    int fd_ = -1;
    bool kept_ = false;
};

// Loops because write may take fewer bytes than asked. An interrupted call is retried, while an
// error or a zero-byte write ends the loop with false.
bool writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        left -= written;
    }
    return true;
}

}  // namespace

// Creates missing ancestors first, each with mode 0700, recursing up to a folder that exists or to
// the root, whose parent is itself.
void makePrivateFolder(const QString& folder) {
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (QFileInfo(absolute).isDir()) return;
    const QString parent = QFileInfo(absolute).path();
    if (parent != absolute) makePrivateFolder(parent);
    // EEXIST is tolerated for a folder made meanwhile; the isDir check below catches a file
    // standing at that name.
    if (::mkdir(QFile::encodeName(absolute).constData(), 0700) != 0 && errno != EEXIST)
        throw LibraryError(QStringLiteral("Cannot create the folder %1: %2").arg(absolute, systemErrorText(errno)));
    if (!QFileInfo(absolute).isDir()) throw LibraryError(QStringLiteral("%1 is not a folder").arg(absolute));
}

void replaceFile(const QString& path, const QByteArray& bytes) {
    const QByteArray target = QFile::encodeName(path);
    struct stat old {};
    // lstat rather than stat, so a symbolic link at the path is seen and refused instead of
    // followed.
    const bool exists = ::lstat(target.constData(), &old) == 0;
    if (exists && S_ISLNK(old.st_mode))
        throw LibraryError(QStringLiteral("%1 is a symbolic link; it was left as it is. Replace it with the "
                                          "file it points to to change it here.")
                               .arg(path));
    if (exists && !S_ISREG(old.st_mode))
        throw LibraryError(QStringLiteral("%1 is not a regular file; it was left as it is.").arg(path));

    const QString folder = QFileInfo(path).absolutePath();
    // The temporary file sits in the target's folder so that the rename stays on one file system;
    // for notes.txt it is .notes.txt.XXXXXX.
    TemporaryFile temporary(
        QFile::encodeName(QDir(folder).filePath(QStringLiteral(".%1.XXXXXX").arg(QFileInfo(path).fileName()))));
    const auto fail = [&](const QString& what) {
        throw LibraryError(QStringLiteral("Cannot write %1 (%2): %3").arg(path, what, systemErrorText(errno)));
    };
    if (temporary.fd() < 0) fail(QStringLiteral("new file in %1").arg(folder));
    // An existing file keeps its permission bits (07777 masks out the file type); a new file gets
    // 0600.
    if (::fchmod(temporary.fd(), exists ? (old.st_mode & 07777) : 0600) != 0) fail(QStringLiteral("mode"));
    if (!writeAll(temporary.fd(), bytes)) fail(QStringLiteral("write"));
    // Syncing before the rename puts the content on disk before the name points at it.
    if (::fsync(temporary.fd()) != 0) fail(QStringLiteral("sync"));
    if (temporary.close() != 0) fail(QStringLiteral("close"));
    if (::rename(temporary.path().constData(), target.constData()) != 0) fail(QStringLiteral("rename"));
    // After the rename the temporary name is gone; keep stops the destructor from unlinking it.
    temporary.keep();

    // The rename itself lasts only once the folder is on disk.
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or synced is not reported, because the new file is already in
    // place.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace soramado
