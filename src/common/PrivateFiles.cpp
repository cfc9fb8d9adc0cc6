/*
 * Creates private folders and replaces files so that a crash leaves the old or the new content.
 * replaceFile checks the target with lstat and makes a TemporaryFile beside it, through
 * createUnique when the umask is to apply and mkostemp otherwise. It sets the file's mode, writes
 * it with writeAll, syncs, closes, renames it over the target and syncs the folder. Any failure
 * throws through fail, and the TemporaryFile's destructor then unlinks the half-written file.
 */
#include "common/PrivateFiles.h"

#include "common/AppError.h"
#include "common/SystemError.h"
#include "common/UniqueFd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace soramado {
namespace {

// A new file under a fresh name, as mkostemp makes one, but opened with `mode` so that the
// umask applies to it.
UniqueFd createUnique(QByteArray& path, mode_t mode) {
    // 62 letters and digits; sizeof counts the terminating NUL, which the bound below leaves out.
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        for (qsizetype i = path.size() - 6; i < path.size(); ++i)
            path[i] = kLetters[QRandomGenerator::system()->bounded(static_cast<int>(sizeof kLetters) - 1)];
        UniqueFd fd(::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
        // O_EXCL makes open fail with EEXIST on a name already taken, the only error that leads to
        // another try with new letters in the last six bytes.
        if (fd || errno != EEXIST) return fd;
    }
    return UniqueFd();
}

// A new file, removed again unless kept. `path` ends in XXXXXX, which a unique name replaces;
// without `mode` the file is made by mkostemp (0600).
class TemporaryFile {
public:
    TemporaryFile(QByteArray path, std::optional<mode_t> mode)
        : path_(std::move(path)),
          fd_(mode ? createUnique(path_, *mode) : UniqueFd(::mkostemp(path_.data(), O_CLOEXEC))) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (made_ && !kept_) ::unlink(path_.constData());
    }
    int fd() const { return fd_.get(); }
    const QByteArray& path() const { return path_; }
    // The descriptor is taken out of fd_ and closed here so that close's result can be checked.
    int close() { return ::close(fd_.release()); }
    void keep() { kept_ = true; }

private:
    QByteArray path_;
    UniqueFd fd_;
    // Declared after fd_, so it is set from the descriptor already opened: a failed open leaves
    // made_ false, and nothing is unlinked.
    bool made_ = static_cast<bool>(fd_);
    bool kept_ = false;
};

[[noreturn]] void fail(const QString& message) { throw AppError(ErrorKind::FCreateError, message); }

bool writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR) continue;
        // A write of zero bytes ends the loop as a failure, so it cannot spin.
        if (written <= 0) return false;
        data += written;
        left -= written;
    }
    return true;
}

}  // namespace

void makePrivateFolder(const QString& folder) {
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (QFileInfo(absolute).isDir()) return;
    const QString parent = QFileInfo(absolute).path();
    // Parents are made first; the root is its own parent, which ends the recursion.
    if (parent != absolute) makePrivateFolder(parent);
    // EEXIST is let pass for a folder made meanwhile; the check below still refuses a file of that
    // name.
    if (::mkdir(QFile::encodeName(absolute).constData(), 0700) != 0 && errno != EEXIST)
        fail(QStringLiteral("Cannot create the folder %1: %2").arg(absolute, systemErrorText(errno)));
    if (!QFileInfo(absolute).isDir()) fail(QStringLiteral("%1 is not a folder").arg(absolute));
}

void replaceFile(const QString& path, const QByteArray& bytes, NewFileAccess access) {
    const QByteArray target = QFile::encodeName(path);
    struct stat old {};
    // lstat does not follow a link, so a link at path is seen as one.
    const bool exists = ::lstat(target.constData(), &old) == 0;
    if (exists && S_ISLNK(old.st_mode))
        fail(QStringLiteral("%1 is a symbolic link; it was left as it is. Replace it with the file it points to to "
                            "change it here.")
                 .arg(path));
    if (exists && !S_ISREG(old.st_mode))
        fail(QStringLiteral("%1 is not a regular file; it was left as it is.").arg(path));

    const QString folder = QFileInfo(path).absolutePath();
    // Only a new file takes its mode from the umask: 0666 under umask 022 gives 0644.
    const bool umaskMode = !exists && access == NewFileAccess::AsUmaskAllows;
    // The temporary sits in the target's folder, so the rename stays within one file system.
    TemporaryFile temporary(
        QFile::encodeName(QDir(folder).filePath(QStringLiteral(".%1.XXXXXX").arg(QFileInfo(path).fileName()))),
        umaskMode ? std::optional<mode_t>(0666) : std::nullopt);
    const auto failed = [&](const QString& what) {
        fail(QStringLiteral("Cannot write %1 (%2): %3").arg(path, what, systemErrorText(errno)));
    };
    if (temporary.fd() < 0) failed(QStringLiteral("new file in %1").arg(folder));
    // An existing file's bits, set-id and sticky included, are copied; a new private file gets
    // 0600.
    if (!umaskMode && ::fchmod(temporary.fd(), exists ? (old.st_mode & 07777) : 0600) != 0)
        failed(QStringLiteral("mode"));
    if (!writeAll(temporary.fd(), bytes)) failed(QStringLiteral("write"));
    if (::fsync(temporary.fd()) != 0) failed(QStringLiteral("sync"));
    if (temporary.close() != 0) failed(QStringLiteral("close"));
    // Synced and closed before the rename, so the name never points at data not yet on disk.
    if (::rename(temporary.path().constData(), target.constData()) != 0) failed(QStringLiteral("rename"));
    // After the rename the temporary name no longer names this file, so the destructor must not
    // unlink it.
    temporary.keep();

    // The rename itself lasts only once the folder is on disk.
    const UniqueFd dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The new file is in place by now; a folder that cannot be opened or synced is not reported.
    if (dir) ::fsync(dir.get());
}

}  // namespace soramado
