// Files replaced in one step: who may read what replaceFile makes anew, and what it keeps.

#include "TestFiles.h"
#include "common/AppError.h"
#include "common/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace soramado::test {
namespace {

// Reads the permission bits of the path itself, not of a link's target, since lstat does not
// follow links. It returns 0 when the path cannot be read, which matches no expected mode.
mode_t modeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(ReplaceFileTest, ANewFileIsPrivateOrAsTheUmaskAllowsAndAnOldOneKeepsItsMode) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        mode_t umask;
        NewFileAccess access;
        mode_t made;
    };
    // A Private file is 0600 whatever the umask. AsUmaskAllows gives 0666 less the umask bits, so
    // umask 027 gives 0640 and umask 0 gives 0666.
    for (const Case c : {Case{022, NewFileAccess::Private, 0600}, Case{022, NewFileAccess::AsUmaskAllows, 0644},
                         Case{027, NewFileAccess::AsUmaskAllows, 0640}, Case{077, NewFileAccess::AsUmaskAllows, 0600},
                         Case{0, NewFileAccess::AsUmaskAllows, 0666}}) {
        SCOPED_TRACE(c.umask);
        const QString path = dir.filePath(QStringLiteral("file"));
        QFile::remove(path);
        const mode_t old = ::umask(c.umask);
        replaceFile(path, "one", c.access);
        const mode_t made = modeOf(path);
        // 0604 is a mode neither access choice produces, so finding it after the second
        // replaceFile shows that an existing file keeps its mode.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0604), 0);
        replaceFile(path, "two", c.access);
        ::umask(old);
        EXPECT_EQ(made, c.made);
        EXPECT_EQ(modeOf(path), 0604u);
        EXPECT_EQ(fileBytes(path), "two");
        // Only the file itself remains, so no temporary made along the way is left in the folder.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("file")});
    }
}

TEST(ReplaceFileTest, ALinkIsRefusedAndLeftAsItIs) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("target"));
    writeBytes(target, "kept");
    ASSERT_TRUE(QFile::link(target, dir.filePath(QStringLiteral("link"))));
    // The call throws, and neither the link nor the file it points to is changed.
    EXPECT_THROW(replaceFile(dir.filePath(QStringLiteral("link")), "new", NewFileAccess::AsUmaskAllows), AppError);
    EXPECT_EQ(fileBytes(target), "kept");
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("link"))).symLinkTarget(), target);
}

}  // namespace
}  // namespace soramado::test
