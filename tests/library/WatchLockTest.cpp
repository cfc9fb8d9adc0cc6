// Two watch runs, as two processes, meeting at the lock.

#include "HolderProcess.h"
#include "QtPrinters.h"
#include "library/LibraryError.h"
#include "library/WatchLock.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace soramado {
namespace {

using namespace std::chrono_literals;
using test::HolderProcess;

// Each test gets a fresh lock path in its own temporary directory.
class WatchLockTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("watch.lock")); }
};

// Only the file name changes; the lock goes in the library's folder.
TEST_F(WatchLockTest, LiesBesideTheLibrary) {
    EXPECT_EQ(WatchLock::besideLibrary(QStringLiteral("/home/u/.local/share/soramado/library.sqlite3")),
              QStringLiteral("/home/u/.local/share/soramado/watch.lock"));
}

// The first holder is a separate process. The second lock is refused both at once and after a 300
// ms wait, and it names the holder's pid. Once the holder releases, a wait of up to 10 s succeeds.
TEST_F(WatchLockTest, ASecondRunIsToldWhoHoldsItAndGetsItOnceReleased) {
    HolderProcess first(HolderProcess::What::WatchLock, path());
    ASSERT_TRUE(first.holding()) << first.output().toStdString();

    WatchLock second(path());
    EXPECT_FALSE(second.tryAcquire());
    EXPECT_FALSE(second.acquireWithin(300ms));
    EXPECT_FALSE(second.held());
    EXPECT_EQ(second.holderPid(), first.pid());
    EXPECT_EQ(second.busyMessage(),
              QStringLiteral("Another watch run (process %1) holds %2.").arg(first.pid()).arg(path()));

    ASSERT_TRUE(first.release());
    EXPECT_TRUE(second.acquireWithin(10s));
    EXPECT_TRUE(second.held());
}

// No release() call is made: the lock must come free when its holding process dies.
TEST_F(WatchLockTest, AKilledHolderLetsGo) {
    HolderProcess first(HolderProcess::What::WatchLock, path());
    ASSERT_TRUE(first.holding()) << first.output().toStdString();
    WatchLock second(path());
    ASSERT_FALSE(second.tryAcquire());

    first.kill();

    EXPECT_TRUE(second.acquireWithin(10s));
}

// The reverse direction: the child process prints "busy\n" while this process holds the lock, and
// gets the lock after release().
TEST_F(WatchLockTest, AHolderKeepsOutOtherProcessesUntilItReleases) {
    WatchLock mine(path());
    ASSERT_TRUE(mine.tryAcquire());
    {
        HolderProcess other(HolderProcess::What::WatchLock, path());
        EXPECT_FALSE(other.holding());
        EXPECT_EQ(other.output(), QStringLiteral("busy\n"));
    }
    mine.release();
    HolderProcess other(HolderProcess::What::WatchLock, path());
    EXPECT_TRUE(other.holding()) << other.output().toStdString();
}

TEST_F(WatchLockTest, TwoLocksInOneProcessExcludeEachOther) {
    WatchLock first(path());
    WatchLock second(path());
    ASSERT_TRUE(first.tryAcquire());
    // Asking again on the object that already holds the lock answers true, while a second object
    // on the same path is refused until the first releases.
    EXPECT_TRUE(first.tryAcquire());

    EXPECT_FALSE(second.tryAcquire());
    first.release();
    EXPECT_TRUE(second.tryAcquire());
}

TEST_F(WatchLockTest, NeverOpensThroughASymbolicLink) {
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QFile::link(target, path()));

    // The braces build a temporary lock object; its constructor must throw and must not create the
    // file the link points to.
    EXPECT_THROW(WatchLock{path()}, LibraryError);
    EXPECT_FALSE(QFile::exists(target));
}

}  // namespace
}  // namespace soramado
