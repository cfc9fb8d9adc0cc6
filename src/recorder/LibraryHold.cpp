#include "recorder/LibraryHold.h"

#include "common/PrivateFiles.h"
#include "recorder/RecorderError.h"
#include "recorder/RecorderSetup.h"
#include "recorder/RunObserver.h"

#include <QFileInfo>

namespace soramado {

LibraryHold::LibraryHold(const RecorderSetup& setup, bool lock, RunObserver& observer) {
    if (lock) {
        const QString libraryPath = QFileInfo(setup.libraryPath).absoluteFilePath();
        makePrivateFolder(QFileInfo(libraryPath).absolutePath());
        lock_ = std::make_unique<WatchLock>(WatchLock::besideLibrary(libraryPath));
        if (!lock_->tryAcquire()) {
            observer.waitingForLock(lock_->busyMessage());
            if (!lock_->acquireWithin(setup.lockWait))
                throw RecorderError(RecorderErrorKind::LockBusy, lock_->busyMessage());
        }
    }
    LibraryOptions options = setup.library;
    // A run that records nothing only reads: a library it cannot write is still read.
    options.readOnlyWhenUnwritable = !lock;
    library_ = std::make_unique<Library>(Library::open(setup.libraryPath, options));
}

}  // namespace soramado
