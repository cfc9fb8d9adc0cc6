// The feed folder: only what soramado wrote there is replaced or removed, each file in one
// step, known by the SHA-256 of what was written; and the feeds of the followed series follow
// the subscriptions.

#include "PodcastScene.h"
#include "QtPrinters.h"
#include "TestFiles.h"
#include "common/AppError.h"
#include "common/ChildProcess.h"
#include "common/UniqueFd.h"
#include "podcast/FeedFolder.h"
#include "podcast/PublishFeeds.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <chrono>

namespace soramado::test {
namespace {

using namespace std::chrono_literals;

// Lower-case hexadecimal SHA-256, the form sha256sum prints and the list uses.
QByteArray digest(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// lstat reports a symbolic link's own inode, and 0 means the path is absent. Comparing inodes
// shows whether a file was rewritten or left in place.
ino_t inodeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Each test gets a fresh tree: Music, in which writeFeedFolder creates the feed folder
// Music/.podcast, and a sibling folder "elsewhere" for symbolic links to point into.
class FeedFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("Music"))));
        ASSERT_TRUE(QDir().mkpath(elsewhere()));
    }
    QString folder() const { return dir.filePath(QStringLiteral("Music/.podcast")); }
    QString path(const QString& name) const { return folder() + u'/' + name; }
    QString elsewhere() const { return dir.filePath(QStringLiteral("elsewhere")); }
    QByteArray list() const { return fileBytes(path(QStringLiteral("written-by-soramado.sha256"))); }
    // Builds a FeedFile with a fixed title; these tests only vary its name and bytes.
    static FeedFile file(const char* name, const QByteArray& bytes) {
        return {QString::fromUtf8(name), QStringLiteral("title"), 0, bytes};
    }
    // Places a file the way the user would, creating its parent folders but bypassing
    // writeFeedFolder, so the file is not on the list.
    void put(const QString& name, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path(name)).path());
        writeBytes(path(name), bytes);
    }

    QTemporaryDir dir;
};

// The report lists written names in the order they were given. The list is sorted by name, one
// line per file, as hash, two spaces, then the path relative to the folder.
TEST_F(FeedFolderTest, WritesTheFilesAndListsThemAsSha256sumDoes) {
    const FeedFolderReport report =
        writeFeedFolder(folder(), {file("all.xml", "A1"), file("series/朝.xml", "S1"), file("cover.png", "C1")});
    EXPECT_EQ(report.written, (QStringList{"all.xml", "series/朝.xml", "cover.png"}));
    EXPECT_EQ(report.problems, QStringList());
    EXPECT_EQ(fileBytes(path("all.xml")), "A1");
    EXPECT_EQ(fileBytes(path("series/朝.xml")), "S1");
    EXPECT_EQ(list(),
              digest("A1") + "  all.xml\n" + digest("C1") + "  cover.png\n" + digest("S1") + "  series/朝.xml\n");
    // The list is what sha256sum checks.
    ChildOptions options;
    options.workDir = QFile::encodeName(folder()).toStdString();
    options.logFile = QFile::encodeName(dir.filePath(QStringLiteral("sha256sum.log"))).toStdString();
    options.timeLimit = 30s;
    // --strict also fails on a malformed line, so the check covers the list's format as well as
    // its hashes.
    const ChildResult checked = runChild({"sha256sum", "--check", "--strict", "written-by-soramado.sha256"}, options);
    EXPECT_EQ(checked.exitCode, 0) << fileBytes(dir.filePath(QStringLiteral("sha256sum.log"))).toStdString();
}

// Second run: changed bytes are replaced, identical bytes are kept (the same inode shows no
// rewrite), and a file from the first run that is no longer asked for is removed.
TEST_F(FeedFolderTest, ItsOwnFilesAreReplacedTheSameLeftAloneAndThoseNoLongerWantedRemoved) {
    writeFeedFolder(folder(), {file("all.xml", "A1"), file("series/a.xml", "X1"), file("series/b.xml", "Y1")});
    const ino_t unchanged = inodeOf(path("series/a.xml"));

    const FeedFolderReport report = writeFeedFolder(folder(), {file("all.xml", "A2"), file("series/a.xml", "X1")});
    EXPECT_EQ(report.written, QStringList{"all.xml"});
    EXPECT_EQ(report.unchanged, QStringList{"series/a.xml"});
    EXPECT_EQ(report.removed, QStringList{"series/b.xml"});
    EXPECT_EQ(report.foreign, QStringList());
    EXPECT_EQ(fileBytes(path("all.xml")), "A2");
    EXPECT_EQ(inodeOf(path("series/a.xml")), unchanged);
    EXPECT_FALSE(QFileInfo::exists(path("series/b.xml")));
    EXPECT_EQ(list(), digest("A2") + "  all.xml\n" + digest("X1") + "  series/a.xml\n");
    // Nothing else is left in the folders: no temporary file.
    EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"all.xml", "series", "written-by-soramado.sha256"}));
    EXPECT_EQ(QDir(path("series")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"a.xml"});
}

// Files that were already there and were not written by soramado are reported as foreign and kept.
// A later run that asks for nothing leaves them too, because they were never on the list.
TEST_F(FeedFolderTest, AFileItDidNotWriteStaysAndIsNeverRemoved) {
    put("all.xml", "the user's feed");
    put("cover.png", "the user's cover");
    put("series/a.xml", "the user's series");

    const FeedFolderReport report =
        writeFeedFolder(folder(), {file("all.xml", "A1"), file("cover.png", "C1"), file("series/a.xml", "X1")});
    EXPECT_EQ(report.foreign, (QStringList{"all.xml", "cover.png", "series/a.xml"}));
    EXPECT_EQ(report.written, QStringList());
    EXPECT_EQ(fileBytes(path("all.xml")), "the user's feed");
    EXPECT_EQ(fileBytes(path("cover.png")), "the user's cover");
    EXPECT_EQ(fileBytes(path("series/a.xml")), "the user's series");

    writeFeedFolder(folder(), {});
    EXPECT_EQ(fileBytes(path("all.xml")), "the user's feed");
    EXPECT_EQ(fileBytes(path("series/a.xml")), "the user's series");
}

// Files edited after they were written no longer match their listed hashes. They are left as they
// are, reported as foreign and dropped from the list, which becomes empty, so a later empty run
// removes nothing.
TEST_F(FeedFolderTest, AFileChangedSinceItWasWrittenIsNoLongerItsOwn) {
    writeFeedFolder(folder(), {file("series/a.xml", "X1"), file("cover.png", "C1")});
    writeBytes(path("series/a.xml"), "edited by the user");
    writeBytes(path("cover.png"), "the user's cover");

    FeedFolderReport report = writeFeedFolder(folder(), {file("series/a.xml", "X2"), file("cover.png", "C2")});
    EXPECT_EQ(report.foreign, (QStringList{"series/a.xml", "cover.png"}));
    EXPECT_EQ(fileBytes(path("series/a.xml")), "edited by the user");
    EXPECT_EQ(fileBytes(path("cover.png")), "the user's cover");
    EXPECT_EQ(list(), QByteArray());

    report = writeFeedFolder(folder(), {});
    EXPECT_EQ(report.removed, QStringList());
    EXPECT_EQ(fileBytes(path("series/a.xml")), "edited by the user");
}

// Any hash listed for a name makes the file on disk count as soramado's, so both the old and the
// new bytes are replaced. Hidden temporaries named "." plus a listed name plus a suffix are
// removed, while one whose name matches no listed file stays.
TEST_F(FeedFolderTest, ARunThatDiedHalfWayStillKnowsItsFilesAndLeavesNoTemporaryBehind) {
    writeFeedFolder(folder(), {file("all.xml", "A1"), file("series/a.xml", "X1")});
    // As a run leaves them when it dies after listing the new bytes and replacing one file:
    // the list names old and new, one file holds the new bytes, the other still the old, and
    // a temporary file of the replacement it was writing is left.
    writeBytes(path("written-by-soramado.sha256"), digest("A1") + "  all.xml\n" + digest("A2") + "  all.xml\n" +
                                                       digest("X1") + "  series/a.xml\n" + digest("X2") +
                                                       "  series/a.xml\n");
    writeBytes(path("all.xml"), "A2");
    put("series/.a.xml.Ab12Cd", "X2 half");
    put(".all.xml.Zz09aB", "A");
    put(".notes.Ab12Cd", "the user's");

    const FeedFolderReport report = writeFeedFolder(folder(), {file("all.xml", "A3"), file("series/a.xml", "X3")});
    EXPECT_EQ(report.written, (QStringList{"all.xml", "series/a.xml"}));
    EXPECT_EQ(report.foreign, QStringList());
    EXPECT_EQ(list(), digest("A3") + "  all.xml\n" + digest("X3") + "  series/a.xml\n");
    EXPECT_FALSE(QFileInfo::exists(path("series/.a.xml.Ab12Cd")));
    EXPECT_FALSE(QFileInfo::exists(path(".all.xml.Zz09aB")));
    EXPECT_EQ(fileBytes(path(".notes.Ab12Cd")), "the user's");
}

TEST_F(FeedFolderTest, SymbolicLinksAreNeverFollowed) {
    // The feed folder itself.
    ASSERT_TRUE(QFile::link(elsewhere(), folder()));
    // A feed folder that is itself a symbolic link makes the run throw AppError and write nothing
    // through the link.
    EXPECT_THROW(writeFeedFolder(folder(), {file("all.xml", "A1")}), AppError);
    EXPECT_EQ(QDir(elsewhere()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    ASSERT_TRUE(QFile::remove(folder()));

    // The series' folder, and a feed.
    writeFeedFolder(folder(), {file("series/a.xml", "X1")});
    // The series folder is moved aside and replaced by a link, and all.xml is replaced by a link
    // to a file in elsewhere.
    ASSERT_TRUE(QDir().rename(path("series"), path("series.moved")));
    ASSERT_TRUE(QFile::link(elsewhere(), path("series")));
    writeBytes(elsewhere() + QStringLiteral("/target"), "not a feed");
    writeBytes(elsewhere() + QStringLiteral("/.a.xml.Ab12Cd"), "not a leftover of soramado's");
    ASSERT_TRUE(QFile::link(elsewhere() + QStringLiteral("/target"), path("all.xml")));
    // Only cover.png is written. all.xml, now a link, is reported as foreign and its target is
    // untouched. series/a.xml is not written, and the one problem reported says its folder is not
    // a folder. Nothing in elsewhere is removed, including the file that looks like a temporary.
    const FeedFolderReport report =
        writeFeedFolder(folder(), {file("all.xml", "A1"), file("cover.png", "C1"), file("series/a.xml", "X2")});
    EXPECT_EQ(report.written, QStringList{"cover.png"});
    EXPECT_EQ(report.foreign, QStringList{"all.xml"});
    ASSERT_EQ(report.problems.size(), 1);
    EXPECT_TRUE(report.problems[0].contains(QStringLiteral("is not a folder"))) << report.problems[0].toStdString();
    EXPECT_EQ(fileBytes(elsewhere() + QStringLiteral("/target")), "not a feed");
    EXPECT_EQ(QDir(elsewhere()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{".a.xml.Ab12Cd", "target"}));

    // Once the folder is back, its feed is still known as soramado's.
    ASSERT_TRUE(QFile::remove(path("series")));
    ASSERT_TRUE(QDir().rename(path("series.moved"), path("series")));
    // The list entry for series/a.xml survived the run that could not reach it, so the file is
    // replaced once the folder is back.
    EXPECT_EQ(writeFeedFolder(folder(), {file("series/a.xml", "X2")}).written, QStringList{"series/a.xml"});
    EXPECT_EQ(fileBytes(path("series/a.xml")), "X2");
}

// List lines that name a parent path, a "../" inside a path, or an absolute path, each with the
// right hash, must not cause any removal outside the feed folder.
TEST_F(FeedFolderTest, AListNamingOtherPlacesMakesItRemoveNothingThere) {
    const QByteArray victim = "a file of the user's";
    writeBytes(dir.filePath(QStringLiteral("Music/victim")), victim);
    put("written-by-soramado.sha256", digest(victim) + "  ../victim\n" + digest(victim) + "  series/../../victim\n" +
                                          digest(victim) + "  /" + QFile::encodeName(dir.filePath("Music/victim")) +
                                          "\n");
    writeFeedFolder(folder(), {});
    EXPECT_EQ(fileBytes(dir.filePath(QStringLiteral("Music/victim"))), victim);
}

// While another holder keeps an exclusive flock on the feed folder, a run gives up after its wait
// limit with an AppError and writes nothing.
TEST_F(FeedFolderTest, OneWriterAtATime) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    const UniqueFd held(::open(QFile::encodeName(folder()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);
    try {
        // The third argument sets the wait for the lock to 200 ms.
        writeFeedFolder(folder(), {file("all.xml", "A1")}, 200ms);
        ADD_FAILURE() << "no error";
    } catch (const AppError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("kept writing the feeds")))
            << error.message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(path("all.xml")));
}

// Files get 0666 and folders get 0777, each minus the umask: 022 gives 0644 and 0755, and 077
// gives 0600 and 0700.
TEST_F(FeedFolderTest, NewFilesAreAsReadableAsTheUmaskLetsAnyNewFileBe) {
    struct Case {
        mode_t umask;
        mode_t file;
        mode_t folder;
    };
    for (const Case c : {Case{022, 0644, 0755}, Case{027, 0640, 0750}, Case{077, 0600, 0700}}) {
        SCOPED_TRACE(c.umask);
        // Removed for each case so that the folders are created anew under that case's umask.
        QDir(folder()).removeRecursively();
        const mode_t old = ::umask(c.umask);
        writeFeedFolder(folder(), {file("all.xml", "A1"), file("series/a.xml", "X1")});
        ::umask(old);
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path("all.xml")).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.file);
        ASSERT_EQ(::stat(QFile::encodeName(path("series/a.xml")).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.file);
        ASSERT_EQ(::stat(QFile::encodeName(path("series")).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.folder);
        ASSERT_EQ(::stat(QFile::encodeName(folder()).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.folder);
    }
}

// The feeds as a run publishes them, from the library and the subscriptions.
class PublishTest : public ::testing::Test {
protected:
    // The public address from which the feed URLs are built.
    static constexpr const char* kBase = "https://nas.local/radio/";
    PodcastScene scene;
};

// A followed series has a feed even when its only episode failed: it lists 0 episodes, and its URL
// lies under the base address's .podcast/series/ with the space percent-encoded. After
// unfollowing, that feed file is removed and its URL reported, while all.xml stays.
TEST_F(PublishTest, ASeriesNoLongerFollowedLosesItsFeedAndAFollowedOneHasOneBeforeItsFirstRecording) {
    scene.follow({QStringLiteral("Jazz")});
    scene.fail(
        {"[radio]vod;jazz;r1;2026-12-10T21:00:00+09:00_2026-12-10T21:50:00+09:00", "Late Jazz", "第1回", "2026-12-10"});
    PublishReport report = scene.publish(QString::fromLatin1(kBase));
    ASSERT_EQ(report.feeds.size(), 2u);
    EXPECT_EQ(report.feeds[1].url, QStringLiteral("https://nas.local/radio/.podcast/series/Late%20Jazz.xml"));
    EXPECT_EQ(report.feeds[1].title, QStringLiteral("Late Jazz"));
    EXPECT_EQ(report.feeds[1].episodes, 0);
    EXPECT_TRUE(QFileInfo::exists(scene.feedDir() + QStringLiteral("/series/Late Jazz.xml")));

    scene.unfollow(QStringLiteral("Jazz"));
    report = scene.publish(QString::fromLatin1(kBase));
    ASSERT_EQ(report.feeds.size(), 1u);
    EXPECT_EQ(report.removed, QStringList{"https://nas.local/radio/.podcast/series/Late%20Jazz.xml"});
    EXPECT_FALSE(QFileInfo::exists(scene.feedDir() + QStringLiteral("/series/Late Jazz.xml")));
    EXPECT_TRUE(QFileInfo::exists(scene.feedDir() + QStringLiteral("/all.xml")));
}

// A cover.png that the user placed is kept, and no problem is reported about it.
TEST_F(PublishTest, TheUsersOwnCoverIsKeptWithoutAWord) {
    ASSERT_TRUE(QDir().mkpath(scene.feedDir()));
    writeBytes(scene.feedDir() + QStringLiteral("/cover.png"), "the user's own cover");
    const PublishReport report = scene.publish(QString::fromLatin1(kBase));
    EXPECT_EQ(report.problems, QStringList());
    EXPECT_EQ(fileBytes(scene.feedDir() + QStringLiteral("/cover.png")), "the user's own cover");
}

// Without a base address, no feed folder is created and nothing is reported. With an address but a
// plain file where the folder belongs, the error is caught rather than thrown and reported as one
// line that names the folder, and the file is left as it was.
TEST_F(PublishTest, AfterARunFeedsAreWrittenOnlyWithAnAddressAndAFailureIsOnlyReported) {
    QStringList said;
    const auto report = [&](const QString& line) { said << line; };
    // The first field is the base address, left empty here.
    const PodcastSource source{
        {}, scene.musicDir(), scene.homeDir() + QStringLiteral("/config/soramado/subscriptions.txt")};
    publishFeedsAfterRun(scene.library(), source, report);
    EXPECT_FALSE(QFileInfo::exists(scene.feedDir()));
    EXPECT_EQ(said, QStringList());

    writeBytes(scene.feedDir(), "a file where the feed folder goes");
    PodcastSource withAddress = source;
    withAddress.baseUrl = QString::fromLatin1(kBase);
    EXPECT_NO_THROW(publishFeedsAfterRun(scene.library(), withAddress, report));
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("the podcast feeds were not written: "))) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(scene.feedDir())) << said[0].toStdString();
    EXPECT_EQ(fileBytes(scene.feedDir()), "a file where the feed folder goes");
}

}  // namespace
}  // namespace soramado::test
