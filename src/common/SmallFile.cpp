/*
 * Reads a whole file into memory only when it is a regular file within a size limit, and throws
 * FOpenError with a readable reason otherwise. The descriptor is opened once, checked with fstat,
 * then read in a loop into a buffer one byte larger than the limit. Descriptor closes it on every
 * exit.
 */
#include "common/SmallFile.h"

#include "common/AppError.h"

#include <QFile>

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace soramado {

namespace {

// Closes the descriptor on every way out of readSmallFile, thrown errors included.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

QString kindOfFile(mode_t mode) {
    if (S_ISDIR(mode)) return QStringLiteral("a folder");
    if (S_ISFIFO(mode)) return QStringLiteral("a FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("a device");
    if (S_ISSOCK(mode)) return QStringLiteral("a socket");
    return QStringLiteral("not a regular file");
}

[[noreturn]] void refuse(const QString& message) { throw AppError(ErrorKind::FOpenError, message); }

// 1048576 gives "1 MiB", 1000 gives "1000 bytes".
QString sizeText(qint64 bytes) {
    if (bytes % (1024 * 1024) == 0) return QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024));
    return QStringLiteral("%1 bytes").arg(bytes);
}

}  // namespace

std::optional<QByteArray> readSmallFile(const QString& path, qint64 maxBytes) {
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK keeps a FIFO without a writer from blocking the open; O_NOCTTY keeps a terminal
    // from becoming the controlling one.
    const Descriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) return std::nullopt;
        refuse(QStringLiteral("cannot open %1: %2").arg(path, systemErrorText(errno)));
    }
    struct stat info {};
    // fstat looks at the descriptor already opened, so the file checked is the file read.
    if (::fstat(fd.get(), &info) != 0) refuse(QStringLiteral("cannot read %1: %2").arg(path, systemErrorText(errno)));
    if (!S_ISREG(info.st_mode))
        refuse(QStringLiteral("%1 is %2, not a file; it was not read").arg(path, kindOfFile(info.st_mode)));
    const auto tooLarge = [&] {
        refuse(QStringLiteral("%1 is larger than %2; it was not read").arg(path, sizeText(maxBytes)));
    };
    if (info.st_size > maxBytes) tooLarge();

    // The file may grow while it is read: one byte more than allowed tells.
    QByteArray bytes(static_cast<qsizetype>(maxBytes + 1), Qt::Uninitialized);
    qsizetype filled = 0;
    // Reads until the buffer is full or the file ends; with the default limit the buffer holds
    // 1048577 bytes, and only a file past 1048576 fills it.
    while (filled < bytes.size()) {
        const ssize_t got = ::read(fd.get(), bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) refuse(QStringLiteral("cannot read %1: %2").arg(path, systemErrorText(errno)));
        if (got == 0) break;
        filled += got;
    }
    if (filled > maxBytes) tooLarge();
    bytes.truncate(filled);
    return bytes;
}

}  // namespace soramado
