#include "recorder/LibraryHold.h"

#include "common/PrivateFiles.h"
#include "library/LibraryError.h"
#include "recorder/LibraryBackups.h"
#include "recorder/RecorderError.h"
#include "recorder/RecorderSetup.h"
#include "recorder/RunObserver.h"
#include "recorder/RunStopped.h"

#include <QFileInfo>

namespace soramado {

LibraryHold::LibraryHold(const RecorderSetup& setup, bool lock, RunObserver& observer, const std::atomic_bool* stop) {
    if (lock) {
        const QString libraryPath = QFileInfo(setup.libraryPath).absoluteFilePath();
        makePrivateFolder(QFileInfo(libraryPath).absolutePath());
        lock_ = std::make_unique<WatchLock>(WatchLock::besideLibrary(libraryPath));
        if (!lock_->tryAcquire()) {
            observer.waitingForLock(lock_->busyMessage());
            if (!lock_->acquireWithin(setup.lockWait, stop)) {
                if (stop != nullptr && stop->load()) throw RunStopped();
                throw RecorderError(RecorderErrorKind::LockBusy, lock_->busyMessage());
            }
        }
    }
    LibraryOptions options = setup.library;
    // A run that records nothing only reads: a library it cannot write is still read.
    options.readOnlyWhenUnwritable = !lock;
    try {
        library_ = std::make_unique<Library>(Library::open(setup.libraryPath, options));
    } catch (const LibraryError& error) {
        // Only a run holding the lock may put a library in place; a reader reports the damage.
        if (!lock || !error.damaged()) throw;
        const LibraryRestore restore =
            restoreLibrary(QFileInfo(setup.libraryPath).absoluteFilePath(), error.message(), options.clock());
        library_ = std::make_unique<Library>(Library::open(setup.libraryPath, options));
        observer.libraryRestored(restore);
    }
}

}  // namespace soramado
