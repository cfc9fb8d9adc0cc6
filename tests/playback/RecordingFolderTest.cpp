// The private folders recordings are written in, and the clean-up of those that dead runs
// left behind: what is removed, what is kept, and that no link is ever followed.
#include "playback/RecordingFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace soramado {
namespace {

// Marker files are written with empty bytes; everything else gets the default one-byte "x".
void makeFile(const QString& path, const QByteArray& bytes = "x") {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// Lists every entry under `root` as a relative path, depth first: each folder's contents come
// right after it, and each level is in name order. Links are left out, so the links made in the
// test never appear here and are checked on their own.
QStringList everything(const QString& root) {
    QStringList found;
    // QDir walks without following links when told not to.
    const QFileInfoList entries = QDir(root).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // Results from a nested folder come back relative to that folder and get its name
        // prefixed.
        found.append(QDir(root).relativeFilePath(entry.filePath()));
        if (entry.isDir())
            for (const QString& inner : everything(entry.filePath())) found.append(entry.fileName() + "/" + inner);
    }
    return found;
}

// The folder exists while `folder` is alive, and vanishes together with the file made in it when
// it goes out of scope.
TEST(RecordingFolder, IsPrivateAndLockedAndGoesWithWhatItHolds) {
    QTemporaryDir music;
    QString path;
    {
        const RecordingFolder folder(music.path());
        ASSERT_TRUE(folder.made());
        path = folder.path();
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(".soramado-recording-"));
        struct stat status {};
        // stat reads the mode bits. Masking with 0777 keeps only the permission bits, which must
        // be owner read, write and execute alone.
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0700u);
        makeFile(path + "/recording.m4a");
        // A live recording's folder is not taken for an abandoned one.
        EXPECT_EQ(removeAbandonedRecordings(music.path()), QStringList{});
        EXPECT_TRUE(QFileInfo::exists(path + "/recording.m4a"));
    }
    // After the scope ends, neither the folder nor anything else is left in music.
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QDir(music.path()).isEmpty());
}

TEST(RecordingFolder, AbandonedRecordingsAreRemovedAndNothingElse) {
    QTemporaryDir music;
    QTemporaryDir outside;
    const QString m = music.path();
    ASSERT_TRUE(QDir(m).mkpath("Series/Deeper/Deepest"));
    enum class Kind { File, Folder, MarkedFolder };
    struct Entry {
        QString path;
        Kind kind;
    };
    // Of the folders made here, only the two marked ones at the top and one level down are
    // expected to go. Unmarked look-alikes, suffixes of other lengths and a marked folder three
    // levels deep all stay.
    const Entry made[] = {
        // Left by dead runs.
        {".soramado-recording-Ab12Cd", Kind::MarkedFolder},
        {"Series/.soramado-recording-zz99ZZ", Kind::MarkedFolder},
        // Names that only look alike, and what the user keeps.
        {".soramado-recording-Gg77Hh", Kind::Folder},
        {"Show.part-a1b2c3.m4a", Kind::File},
        {"Series/Episode 1.part-Zz9Yy8.m4a", Kind::File},
        {"Show.m4a", Kind::File},
        {".soramado-recording-short", Kind::Folder},
        {".soramado-recording-AAAAAAA", Kind::Folder},
        {".soramado-recording-BBBBBB.txt", Kind::File},
        {".soramado-recording-CCCCCC", Kind::File},
        {"Show.part-abc.m4a", Kind::File},
        {"Show.part-abcdef.txt", Kind::File},
        {".part-abcdef.m4a", Kind::File},
        // Deeper than a clean-up looks.
        {"Series/Deeper/Deepest/.soramado-recording-DDDDDD", Kind::MarkedFolder},
    };
    for (const Entry& entry : made) {
        if (entry.kind == Kind::File) {
            makeFile(m + "/" + entry.path);
            continue;
        }
        // Every folder gets a recording.m4a, and marked folders also get the empty
        // .made-by-soramado marker.
        ASSERT_TRUE(QDir(m).mkpath(entry.path));
        makeFile(m + "/" + entry.path + "/recording.m4a");
        if (entry.kind == Kind::MarkedFolder) makeFile(m + "/" + entry.path + "/.made-by-soramado", "");
    }
    // A folder of a dead run in which the user put a file of their own: that file stays.
    ASSERT_TRUE(QDir(m).mkpath(".soramado-recording-Hh88Ii"));
    makeFile(m + "/.soramado-recording-Hh88Ii/recording.m4a");
    makeFile(m + "/.soramado-recording-Hh88Ii/.made-by-soramado", "");
    // Afterwards, recording.m4a and the marker are expected gone while notes.txt and the folder
    // itself stay, and the folder is absent from the returned list.
    makeFile(m + "/.soramado-recording-Hh88Ii/notes.txt");
    // Links lead to what is not the music folder's: never followed, never removed.
    ASSERT_TRUE(QDir(outside.path()).mkdir(".soramado-recording-EEEEEE"));
    makeFile(outside.filePath(".soramado-recording-EEEEEE/.made-by-soramado"), "");
    makeFile(outside.filePath("kept.part-abcdef.m4a"), "outside");
    // These are three links from music into outside: to a whole folder, to a marked folder under a
    // recording folder's name, and to a .part file.
    ASSERT_TRUE(QFile::link(outside.path(), m + "/Linked series"));
    ASSERT_TRUE(QFile::link(outside.filePath(".soramado-recording-EEEEEE"), m + "/.soramado-recording-FFFFFF"));
    ASSERT_TRUE(QFile::link(outside.filePath("kept.part-abcdef.m4a"), m + "/Linked.part-abcdef.m4a"));
    // A snapshot of outside, compared after the clean-up to show that nothing there changed.
    const QStringList outsideBefore = everything(outside.path());

    QStringList removed = removeAbandonedRecordings(m);
    // Sorted so the comparison does not depend on the order paths are returned in; the returned
    // paths are full paths under m.
    removed.sort();
    EXPECT_EQ(removed, (QStringList{m + "/.soramado-recording-Ab12Cd", m + "/Series/.soramado-recording-zz99ZZ"}));
    // No .part file is removed, whatever its form. Only the two marked folders and the recording
    // files in the Hh88Ii folder went.
    EXPECT_EQ(everything(m), (QStringList{".part-abcdef.m4a",
                                          ".soramado-recording-AAAAAAA",
                                          ".soramado-recording-AAAAAAA/recording.m4a",
                                          ".soramado-recording-BBBBBB.txt",
                                          ".soramado-recording-CCCCCC",
                                          ".soramado-recording-Gg77Hh",
                                          ".soramado-recording-Gg77Hh/recording.m4a",
                                          ".soramado-recording-Hh88Ii",
                                          ".soramado-recording-Hh88Ii/notes.txt",
                                          ".soramado-recording-short",
                                          ".soramado-recording-short/recording.m4a",
                                          "Series",
                                          "Series/Deeper",
                                          "Series/Deeper/Deepest",
                                          "Series/Deeper/Deepest/.soramado-recording-DDDDDD",
                                          "Series/Deeper/Deepest/.soramado-recording-DDDDDD/.made-by-soramado",
                                          "Series/Deeper/Deepest/.soramado-recording-DDDDDD/recording.m4a",
                                          "Series/Episode 1.part-Zz9Yy8.m4a",
                                          "Show.m4a",
                                          "Show.part-a1b2c3.m4a",
                                          "Show.part-abc.m4a",
                                          "Show.part-abcdef.txt"}));
    // The links are still links after the clean-up, neither followed nor removed.
    EXPECT_TRUE(QFileInfo(m + "/Linked series").isSymLink());
    EXPECT_TRUE(QFileInfo(m + "/.soramado-recording-FFFFFF").isSymLink());
    EXPECT_TRUE(QFileInfo(m + "/Linked.part-abcdef.m4a").isSymLink());
    EXPECT_EQ(everything(outside.path()), outsideBefore);

    // The older temporary names are only named: whoever removes one must prove it soramado's.
    QStringList older = olderTemporaryFiles(m);
    // Only the two files with text before .part- and a six-character tag before .m4a are expected.
    // "Show.part-abc.m4a", the .txt one, the name-less ".part-abcdef.m4a" and the linked one are
    // left out.
    older.sort();
    EXPECT_EQ(older, (QStringList{m + "/Series/Episode 1.part-Zz9Yy8.m4a", m + "/Show.part-a1b2c3.m4a"}));
}

}  // namespace
}  // namespace soramado
