#include "library/WatchLock.h"

#include "common/SystemError.h"
#include "library/LibraryError.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace soramado {

QString WatchLock::besideLibrary(const QString& libraryPath) {
    return QFileInfo(libraryPath).absoluteDir().filePath(QStringLiteral("watch.lock"));
}

WatchLock::WatchLock(QString path)
    : path_(std::move(path)),
      fd_(::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
    if (!fd_) throw LibraryError(QStringLiteral("Cannot open the lock file %1: %2").arg(path_, systemErrorText(errno)));
}

// Closing the last descriptor ends the lock.
WatchLock::~WatchLock() = default;

bool WatchLock::tryAcquire() {
    if (held_) return true;
    int result = 0;
    do {
        result = ::flock(fd_.get(), LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        if (errno == EWOULDBLOCK) return false;
        throw LibraryError(QStringLiteral("Cannot lock %1: %2").arg(path_, systemErrorText(errno)));
    }
    held_ = true;
    // Who holds it, for the message of a run that waits. Best effort: the lock is what counts.
    const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
    if (::ftruncate(fd_.get(), 0) == 0) {
        [[maybe_unused]] const ssize_t written =
            ::pwrite(fd_.get(), pid.constData(), static_cast<size_t>(pid.size()), 0);
    }
    return true;
}

bool WatchLock::acquireWithin(std::chrono::milliseconds timeout, const std::atomic_bool* stop) {
    // flock has no timeout of its own; a short poll keeps the wait bounded without a signal.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    constexpr std::chrono::milliseconds kPoll{50};
    while (!tryAcquire()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline || (stop != nullptr && stop->load())) return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kPoll, deadline - now));
    }
    return true;
}

void WatchLock::release() {
    if (!held_) return;
    // The file stays: removing it would let a third run lock a new file while a second one
    // still waits on the old.
    [[maybe_unused]] const int cleared = ::ftruncate(fd_.get(), 0);
    ::flock(fd_.get(), LOCK_UN);
    held_ = false;
}

std::optional<qint64> WatchLock::holderPid() const {
    char buffer[32] = {};
    const ssize_t got = ::pread(fd_.get(), buffer, sizeof buffer - 1, 0);
    if (got <= 0) return std::nullopt;
    bool ok = false;
    const qint64 pid = QByteArray(buffer, got).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0) return std::nullopt;
    return pid;
}

QString WatchLock::busyMessage() const {
    if (const auto pid = holderPid())
        return QStringLiteral("Another watch run (process %1) holds %2.").arg(*pid).arg(path_);
    return QStringLiteral("Another watch run holds %1.").arg(path_);
}

}  // namespace soramado
