// A library soramado-cli cannot use as it is: written by a version it does not know, or in a
// folder it cannot write. Each is said, with its exit code, and the file is left as it was.
#include "CliFixture.h"
#include "ReadOnlyFolder.h"
#include "TestFiles.h"
#include "library/Library.h"

#include <QDir>
#include <QFileInfo>
#include <gmock/gmock.h>

namespace soramado::test {
namespace {

using ::testing::HasSubstr;

class CliLibraryFileTest : public CliFixture {
protected:
    void SetUp() override {
        CliFixture::SetUp();
        // Offers one series with one episode, so the subscribe and watch runs in these tests have
        // something to match and record.
        catalogue->setSeries({{"ラジオ英会話", "SITE1", "01", {episode("ラジオ英会話 第10回", "2026-12-14")}}});
    }
    // The folder holding the library file; the tests list its files and make it unwritable.
    QString libraryFolder() const { return QFileInfo(libraryPath()).path(); }
};

TEST_F(CliLibraryFileTest, AVersionBelowZeroIsAnotherVersionsLibraryLeftAsItIs) {
    // A first history run is expected to succeed, so the library file exists with a real header
    // before its bytes are edited.
    ASSERT_EQ(cli({"history"}).code, 0);
    // user_version is the big-endian number at byte 60 of an SQLite file's header.
    QByteArray bytes = fileBytes(libraryPath());
    // Guards the replace below, which needs bytes 60 to 63 to lie inside the file.
    ASSERT_GT(bytes.size(), 64);
    // Read as a big-endian signed 32-bit number, four 0xFF bytes give -1, the version the expected
    // refusal names.
    bytes.replace(60, 4, QByteArray(4, '\xFF'));
    writeBytes(libraryPath(), bytes);
    // subscribe is expected to exit 0 with the library in this state, so the watch runs in the
    // loop have a subscription to act on.
    ASSERT_EQ(cli({"subscribe", "英会話"}).code, 0);

    // Reading commands (history, watch --dry-run) and writing ones (watch, skip) are all expected
    // to refuse with code 4 and the same message.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"history"}, {"watch", "--dry-run"}, {"watch"}, {"skip", "x"}}) {
        SCOPED_TRACE(args.front());
        const CliResult result = cli(args);
        EXPECT_EQ(result.code, 4);
        EXPECT_EQ(result.err, "soramado-cli: " + libraryPath().toStdString() +
                                  " was written by another soramado (library version -1; this one knows 1 to 5); "
                                  "it was left as it is.\n");
    }
    // The file must equal the edited bytes exactly: no command rewrote the header or anything
    // else.
    EXPECT_EQ(fileBytes(libraryPath()), bytes);
    // Hidden is included so dot files would show too; only the library and watch.lock may be
    // there, with no -wal, -shm or moved-aside copy.
    EXPECT_EQ(QDir(libraryFolder()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"library.sqlite3", "watch.lock"}));
}

TEST_F(CliLibraryFileTest, AFolderThatCannotBeWrittenIsNamedAndHistoryAndDryRunStillRead) {
    ASSERT_EQ(cli({"subscribe", "英会話"}).code, 0);
    // Notes an entry directly in the library, so history has a row with a series and title to
    // print once the folder is unwritable.
    Library::open(libraryPath())
        .noteSeen({QStringLiteral("kept-1"), QStringLiteral("Morning Talk"), {}, {}, QStringLiteral("Spring"), {}, {}});
    ReadOnlyFolder readOnly(libraryFolder());
    // When the folder could not be made unwritable, the test is skipped with the reason
    // ReadOnlyFolder gives.
    if (!readOnly.made()) GTEST_SKIP() << readOnly.why().toStdString();
    const QByteArray before = fileBytes(libraryPath());

    // Reads are expected to work in an unwritable folder: history exits 0 and lists the entries.
    const CliResult history = cli({"history"});
    EXPECT_EQ(history.code, 0) << history.err;
    EXPECT_THAT(history.out, HasSubstr("pending\t"));
    EXPECT_THAT(history.out, HasSubstr("Morning Talk\tSpring"));
    const CliResult dryRun = cli({"watch", "--dry-run"});
    EXPECT_EQ(dryRun.code, 0) << dryRun.err;
    EXPECT_THAT(dryRun.out, HasSubstr("would record: "));

    // The refusal names the file, its folder and the write error ReadOnlyFolder got, so it is
    // built from the same values.
    const std::string refusal = "soramado-cli: The library " + libraryPath().toStdString() +
                                " cannot be used: its folder " + libraryFolder().toStdString() +
                                " cannot be written (" + readOnly.writeError().toStdString() + ").\n";
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"skip", "kept-1"}, {"retry", "kept-1"}}) {
        SCOPED_TRACE(args.front());
        const CliResult result = cli(args);
        EXPECT_EQ(result.code, 4);
        EXPECT_EQ(result.err, refusal);
    }
    // Neither the reads nor the refused writes changed the file's bytes.
    EXPECT_EQ(fileBytes(libraryPath()), before);
    // Unlike a library of an unknown version, here no watch.lock is expected beside the library.
    EXPECT_EQ(QDir(libraryFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"library.sqlite3"});
}

}  // namespace
}  // namespace soramado::test
