#pragma once

#include "common/UniqueFd.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <optional>

namespace soramado {

// Keeps two watch runs from recording at once: an exclusive flock on a lock file, released
// when the holder ends however it ends. The holder's process id is written into the file so
// that the one waiting can say who holds it.
class WatchLock {
public:
    // watch.lock beside the library file.
    static QString besideLibrary(const QString& libraryPath);

    // Opens (creating 0600, never through a symbolic link) the lock file; the folder must
    // exist. Throws LibraryError when the file cannot be opened.
    explicit WatchLock(QString path);
    WatchLock(const WatchLock&) = delete;
    WatchLock& operator=(const WatchLock&) = delete;
    ~WatchLock();

    const QString& path() const { return path_; }

    // True when this object now holds the lock (also when it held it already).
    bool tryAcquire();
    // Tries until `timeout` has passed, or until `stop` (when set) turns true; false when the
    // lock stayed taken.
    bool acquireWithin(std::chrono::milliseconds timeout, const std::atomic_bool* stop = nullptr);
    void release();
    bool held() const { return held_; }

    // The process id the current holder wrote, when one did.
    std::optional<qint64> holderPid() const;
    // "Another watch run (process 1234) holds <path>." for the one that gives up.
    QString busyMessage() const;

private:
    QString path_;
    UniqueFd fd_;
    bool held_ = false;
};

}  // namespace soramado
