#pragma once

#include "library/Library.h"
#include "library/WatchLock.h"

#include <atomic>
#include <memory>

namespace soramado {

class RunObserver;
struct RecorderSetup;

// The library a run works on and, for a run that records, the watch lock that keeps a second
// run from recording the same episodes. The lock comes first: a second run then opens the
// library only once the first is done with it, and never meets a library that the first is
// still creating or migrating.
class LibraryHold {
public:
    // With `lock`, waits for the lock up to setup.lockWait, saying so first through
    // observer.waitingForLock when it is taken. Throws RecorderError LockBusy when the wait runs
    // out, RunStopped when `stop` turns true first, AppError (LibraryError) when the lock file or
    // the library cannot be used. With the lock, a damaged library is set aside and restored from
    // its newest good backup (restoreLibrary), told through observer.libraryRestored.
    LibraryHold(const RecorderSetup& setup, bool lock, RunObserver& observer, const std::atomic_bool* stop = nullptr);

    Library& library() { return *library_; }

private:
    std::unique_ptr<WatchLock> lock_;
    std::unique_ptr<Library> library_;
};

}  // namespace soramado
