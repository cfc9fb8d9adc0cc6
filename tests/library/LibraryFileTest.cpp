// Opening the library file: creation, migration of an older file, refusal of files it cannot
// use, and another process holding the database.

#include "HolderProcess.h"
#include "LibraryTesting.h"
#include "QtPrinters.h"
#include "ReadOnlyFolder.h"
#include "library/Library.h"
#include "library/LibrarySchema.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

namespace soramado {
namespace {

using namespace std::chrono_literals;
using test::fileBytes;
using test::HolderProcess;
using test::RawDatabase;
using test::writeBytes;

// Returns the permission bits including setuid, setgid and sticky (mask 07777), so a folder made
// with 0700 compares exactly. Returns -1 when stat fails, such as for a missing path.
int modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// Returns the message of the LibraryError the action throws. Any other exception passes through,
// and no throw at all gives a fixed text that tests compare against.
QString messageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const LibraryError& error) {
        return error.message();
    }
    return QStringLiteral("(no LibraryError)");
}

// The wait N named by "<path> is locked by another process; gave up after N ms.", in
// milliseconds; -1 when the message says something else.
qint64 lockWaitIn(const QString& message, const QString& path) {
    // For example, with path p and the message "p is locked by another process; gave up after 203
    // ms.", the text between head and tail is 203, which is returned.
    const QString head = path + QStringLiteral(" is locked by another process; gave up after ");
    const QString tail = QStringLiteral(" ms.");
    // The head includes the path, so a message about another file, or of any other kind, gives -1.
    // Empty or non-numeric text in the middle also gives -1 through the toLongLong check.
    if (!message.startsWith(head) || !message.endsWith(tail)) return -1;
    bool number = false;
    const qint64 ms = message.mid(head.size(), message.size() - head.size() - tail.size()).toLongLong(&number);
    return number ? ms : -1;
}

// Uses the steady clock, so wall clock changes do not skew the measured wait. The result is
// truncated to whole milliseconds.
std::chrono::milliseconds since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

// The first schema as an older build wrote it, with a row of each kind it could hold.
void writeVersionOneFile(const QString& path) {
    // Raw SQL rather than Library gives exactly the version one layout: no bytes, seconds or later
    // columns, no state index, and user_version set to 1 last. One row is recorded with a file;
    // the other failed twice with an error text.
    RawDatabase db(path);
    db.exec(R"sql(
PRAGMA application_id = 1936683617;
CREATE TABLE episodes (
  id TEXT PRIMARY KEY NOT NULL,
  series_title TEXT NOT NULL DEFAULT '',
  site_id TEXT NOT NULL DEFAULT '',
  corner_site_id TEXT NOT NULL DEFAULT '',
  episode_title TEXT NOT NULL DEFAULT '',
  air_date TEXT NOT NULL DEFAULT '',
  stream_url TEXT NOT NULL DEFAULT '',
  file TEXT,
  state TEXT NOT NULL DEFAULT 'pending'
    CHECK (state IN ('pending', 'recording', 'recorded', 'failed', 'skipped')),
  attempts INTEGER NOT NULL DEFAULT 0 CHECK (attempts >= 0),
  last_error TEXT,
  first_seen TEXT NOT NULL,
  last_attempt TEXT,
  recorded_at TEXT
);
INSERT INTO episodes VALUES ('4051_01', 'Morning Talk', '4051', '01', 'Spring', '2026年4月1日(水)放送',
  'https://127.0.0.1/4051_01.m3u8', '/music/Morning Talk/Spring (2026-04-01).m4a', 'recorded', 1, NULL,
  '2026-04-01T09:00:00Z', '2026-04-01T09:00:05Z', '2026-04-01T09:30:00Z');
INSERT INTO episodes VALUES ('4051_02', 'Morning Talk', '4051', '01', 'Summer', '2026年4月8日(水)放送',
  'https://127.0.0.1/4051_02.m3u8', NULL, 'failed', 2, 'HTTP 404',
  '2026-04-08T09:00:00Z', '2026-04-08T15:00:00Z', NULL);
PRAGMA user_version = 1;
)sql");
}

// Each test gets a fresh temporary folder, removed with its contents at the end. path() names the
// library file inside it, which exists only once a test makes it.
class LibraryFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("library.sqlite3")); }
    // A 200 ms busy timeout, so the lock tests below give up quickly. They check the reported wait
    // against this value.
    static LibraryOptions quick() {
        LibraryOptions options;
        options.busyTimeout = 200ms;
        return options;
    }
};

TEST_F(LibraryFileTest, CreatesTheFileAndItsFoldersPrivately) {
    const QString file = dir.filePath(QStringLiteral("data/soramado/library.sqlite3"));
    // The folders do not exist yet. Opening creates both levels with mode 0700, then the file in
    // WAL mode at the current schema version.
    Library::open(file);

    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("data"))), 0700);
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("data/soramado"))), 0700);
    RawDatabase db(file);
    // user_version holds the schema version; RawDatabase::value returns it as text.
    EXPECT_EQ(db.value("PRAGMA user_version"), QString::number(Library::kSchemaVersion));
    EXPECT_EQ(db.value("PRAGMA application_id"), QStringLiteral("1936683617"));
    EXPECT_EQ(db.value("PRAGMA journal_mode"), QStringLiteral("wal"));
}

TEST_F(LibraryFileTest, OpeningACurrentFileChangesNothingInIt) {
    // The temporary Library is destroyed at the end of this statement, before the snapshot. The
    // comparison therefore sees only what the second open and its read change.
    Library::open(path()).noteSeen({QStringLiteral("a"), {}, {}, {}, {}, {}, {}});
    const QByteArray before = fileBytes(path());

    Library::open(path()).entries();

    EXPECT_EQ(fileBytes(path()), before);
}

TEST_F(LibraryFileTest, MigratesAVersionOneFileAndKeepsItsRows) {
    writeVersionOneFile(path());

    Library library = Library::open(path());

    RawDatabase db(path());
    EXPECT_EQ(db.value("PRAGMA user_version"), QString::number(Library::kSchemaVersion));
    EXPECT_EQ(db.value("PRAGMA journal_mode"), QStringLiteral("wal"));
    // The condition sql IS NOT NULL skips the index SQLite makes itself for the primary key,
    // leaving only the index that migration added.
    EXPECT_EQ(db.value("SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'episodes' "
                       "AND sql IS NOT NULL"),
              QStringLiteral("episodes_by_state"));

    const auto recorded = library.entry(QStringLiteral("4051_01"));
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->info.episodeTitle, QStringLiteral("Spring"));
    EXPECT_EQ(recorded->info.airDate, QStringLiteral("2026年4月1日(水)放送"));
    EXPECT_EQ(recorded->state, EpisodeState::Recorded);
    EXPECT_EQ(recorded->file, QStringLiteral("/music/Morning Talk/Spring (2026-04-01).m4a"));
    EXPECT_EQ(recorded->recordedAt, QDateTime(QDate(2026, 4, 1), QTime(9, 30), Qt::UTC));
    // Columns added after version one are null in old rows and read as nullopt.
    EXPECT_EQ(recorded->bytes, std::nullopt);
    EXPECT_EQ(recorded->seconds, std::nullopt);

    const auto failed = library.entry(QStringLiteral("4051_02"));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->state, EpisodeState::Failed);
    EXPECT_EQ(failed->attempts, 2);
    EXPECT_EQ(failed->lastError, QStringLiteral("HTTP 404"));
    // The failed episode, with 2 attempts, is still wanted for recording after migration.
    EXPECT_TRUE(library.wantsRecording(QStringLiteral("4051_02")));

    // The new columns take values.
    library.markRecording(QStringLiteral("4051_02"));
    library.markRecorded(QStringLiteral("4051_02"), QStringLiteral("/music/Summer.m4a"), 1234567, 1800.5);
    EXPECT_EQ(library.entry(QStringLiteral("4051_02"))->bytes, 1234567);
    EXPECT_EQ(library.entry(QStringLiteral("4051_02"))->seconds, 1800.5);
}

TEST_F(LibraryFileTest, MigratesAVersionTwoFileSoThatAGivenUpEpisodeIsTriedAgain) {
    writeVersionOneFile(path());
    // Raw SQL brings the version one file to the version two layout by hand. It adds the bytes and
    // seconds columns, the state index, sizes for the recorded row, and a third row with three
    // failures and no stream or file. It then sets user_version to 2.
    RawDatabase(path()).exec(R"sql(
ALTER TABLE episodes ADD COLUMN bytes INTEGER CHECK (bytes >= 0);
ALTER TABLE episodes ADD COLUMN seconds REAL CHECK (seconds >= 0);
CREATE INDEX episodes_by_state ON episodes (state);
UPDATE episodes SET bytes = 2000000, seconds = 900.5 WHERE id = '4051_01';
INSERT INTO episodes (id, series_title, episode_title, state, attempts, last_error, first_seen, last_attempt)
  VALUES ('4051_03', 'Morning Talk', 'Autumn', 'failed', 3, 'HTTP 500', '2026-04-15T09:00:00Z', '2026-04-16T03:00:00Z');
PRAGMA user_version = 2;
)sql");
    LibraryOptions options;
    // The clock lambda reads now by reference, so assigning now later changes the time the library
    // sees.
    QDateTime now(QDate(2026, 4, 17), QTime(2, 59, 59), Qt::UTC);
    options.clock = [&] { return now; };

    Library library = Library::open(path(), options);

    RawDatabase db(path());
    EXPECT_EQ(db.value("PRAGMA user_version"), QString::number(Library::kSchemaVersion));
    // Listing the ids in rowid order shows that migration kept every row, in order, with none
    // dropped or doubled.
    EXPECT_EQ(db.value("SELECT group_concat(id, ' ') FROM (SELECT id FROM episodes ORDER BY rowid)"),
              QStringLiteral("4051_01 4051_02 4051_03"));
    EXPECT_EQ(db.value("SELECT count(*) FROM sqlite_schema WHERE name = 'episodes_by_state'"), QStringLiteral("1"));
    const auto recorded = library.entry(QStringLiteral("4051_01"));
    EXPECT_EQ(recorded->bytes, 2000000);
    EXPECT_EQ(recorded->seconds, 900.5);
    EXPECT_EQ(recorded->lastFailure, std::nullopt);
    // Older recordings do not know their stream's length.
    EXPECT_EQ(recorded->streamSeconds, std::nullopt);
    EXPECT_EQ(recorded->slotSeconds, std::nullopt);

    // Three failures once meant given up; now the episode waits 12 h after its last failure.
    const auto givenUp = library.entry(QStringLiteral("4051_03"));
    EXPECT_EQ(givenUp->state, EpisodeState::Failed);
    EXPECT_EQ(givenUp->attempts, 3);
    // lastFailure comes from the old last_attempt column, 03:00 UTC.
    EXPECT_EQ(givenUp->lastFailure, QDateTime(QDate(2026, 4, 16), QTime(3, 0), Qt::UTC));
    // Twelve hours after 03:00 is 15:00. One second before it the episode is not wanted; at 15:00
    // exactly it is.
    now = QDateTime(QDate(2026, 4, 16), QTime(14, 59, 59), Qt::UTC);
    EXPECT_FALSE(library.wantsRecording(QStringLiteral("4051_03")));
    now = QDateTime(QDate(2026, 4, 16), QTime(15, 0), Qt::UTC);
    EXPECT_TRUE(library.wantsRecording(QStringLiteral("4051_03")));
    // Their last failures are the first ones kept.
    ASSERT_EQ(library.failedTries(QStringLiteral("4051_03")).size(), 1u);
    EXPECT_EQ(library.failedTries(QStringLiteral("4051_03"))[0].reason, QStringLiteral("HTTP 500"));
    EXPECT_EQ(library.failedTries(QStringLiteral("4051_02"))[0].at,
              QDateTime(QDate(2026, 4, 8), QTime(15, 0), Qt::UTC));

    // A missed episode is a state the new table takes.
    library.markMissed(QStringLiteral("4051_02"));
    EXPECT_EQ(library.entry(QStringLiteral("4051_02"))->state, EpisodeState::Missed);
}

TEST_F(LibraryFileTest, MigratesAVersionFourFileDroppingOnlyTheOldNoTagMarkers) {
    writeVersionOneFile(path());
    {
        // Raw sqlite3 calls run the library's own migration steps 1 to 3 one at a time, building
        // the version four layout. The SQL below then sets user_version to 4, so opening runs only
        // the later steps.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path()).constData(), &db), SQLITE_OK);
        for (int version = 1; version < 4; ++version) schema::migrateFrom(db, version);
        sqlite3_close(db);
    }
    // Adds two file_tags rows: one with an empty episode id, for a file read without a tag, and
    // one naming 4051_01. cachedEpisodeId matches the two numbers after each path.
    RawDatabase(path()).exec(R"sql(
UPDATE episodes SET stream_seconds = 1790, slot_seconds = 1800 WHERE id = '4051_01';
INSERT INTO file_tags VALUES ('/music/untagged.m4a', 100, 1, '');
INSERT INTO file_tags VALUES ('/music/Morning Talk/Spring (2026-04-01).m4a', 200, 2, '4051_01');
PRAGMA user_version = 4;
)sql");

    Library library = Library::open(path());

    RawDatabase db(path());
    EXPECT_EQ(db.value("PRAGMA user_version"), QString::number(Library::kSchemaVersion));
    // Both rows survive with their states; 4051_02 stays failed with its one failed try.
    EXPECT_EQ(db.value("SELECT group_concat(id || ':' || state, ' ') FROM (SELECT * FROM episodes ORDER BY rowid)"),
              QStringLiteral("4051_01:recorded 4051_02:failed"));
    const auto recorded = library.entry(QStringLiteral("4051_01"));
    EXPECT_EQ(recorded->streamSeconds, 1790);
    EXPECT_EQ(recorded->slotSeconds, 1800);
    EXPECT_EQ(library.failedTries(QStringLiteral("4051_02")).size(), 1u);
    // A file read before without a tag is read again; one read with its tag is still known.
    EXPECT_EQ(library.cachedEpisodeId(QStringLiteral("/music/untagged.m4a"), 100, 1), std::nullopt);
    EXPECT_EQ(library.cachedEpisodeId(QStringLiteral("/music/Morning Talk/Spring (2026-04-01).m4a"), 200, 2),
              QStringLiteral("4051_01"));
    // The migrated table accepts the removed state, and markRemoved returns true for the known
    // episode.
    EXPECT_TRUE(library.markRemoved(QStringLiteral("4051_01"), QStringLiteral("its file was deleted")));
    EXPECT_EQ(db.value("SELECT state FROM episodes WHERE id = '4051_01'"), QStringLiteral("removed"));
}

TEST_F(LibraryFileTest, AStepThatFailsIsUndoneWhole) {
    writeVersionOneFile(path());
    // Made by hand in the older file: the second step's index cannot be created.
    RawDatabase(path()).exec("CREATE INDEX episodes_by_state ON episodes (attempts)");

    // The message is the file path followed by the SQLite error text of the failing statement.
    EXPECT_EQ(messageOf([&] { Library::open(path()); }),
              path() + QStringLiteral(": index episodes_by_state already exists"));

    RawDatabase db(path());
    // The whole step was one transaction, so user_version stays 1.
    EXPECT_EQ(db.value("PRAGMA user_version"), QStringLiteral("1"));
    // The columns the same step added before it failed are gone again.
    EXPECT_EQ(db.value("SELECT count(*) FROM pragma_table_info('episodes') WHERE name IN ('bytes', 'seconds')"),
              QStringLiteral("0"));
    // The old rows keep their values through the rolled-back step.
    EXPECT_EQ(db.value("SELECT attempts FROM episodes WHERE id = '4051_02'"), QStringLiteral("2"));
}

// Files the library must not use: each is refused with a message naming it and left byte for
// byte as it was, with nothing added beside it.
struct RefusalCase {
    const char* name;
    // Builds the file at the path. An ASSERT inside it returns only from this function, and a
    // failure is still reported.
    std::function<void(const QString& path)> make;
    const char* says;  // what follows the file's path at the start of the message
};

// Lets gtest print the case name for a failing parameter instead of the raw bytes of the struct.
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

// 200 rows with long texts make the file larger than four 4096-byte pages, which DamagedPages
// checks before overwriting them.
void makeLibraryWithRows(const QString& path) {
    Library library = Library::open(path);
    for (int i = 0; i < 200; ++i) {
        const QString id = QString::number(i);
        library.noteSeen({id, QStringLiteral("A series with a long title to fill pages"), QStringLiteral("site"),
                          QStringLiteral("corner"), QStringLiteral("Episode %1 of a long run of episodes").arg(i),
                          QStringLiteral("2026-05-01"), QStringLiteral("https://127.0.0.1/%1.m3u8").arg(i)});
    }
}

// In each case, make builds the file and says is the text the message must start with after the
// path. The damaged case's text stops at the parenthesis, leaving the SQLite detail open.
const RefusalCase kRefusals[] = {
    {"PlainText", [](const QString& path) { writeBytes(path, "ラジオ\nkeyword two\n"); },
     " is not an SQLite database; it was left as it is. Move it aside to start a new library."},
    {"DamagedPages",
     [](const QString& path) {
         makeLibraryWithRows(path);
         QByteArray bytes = fileBytes(path);
         // Bytes 4096 to 16383 are overwritten with 0x55 while the first page, with the header, is
         // kept. The file is then refused as damaged rather than as a foreign format.
         ASSERT_GT(bytes.size(), 4 * 4096);
         // The second page onwards: the episodes table's pages.
         bytes.replace(4096, 3 * 4096, QByteArray(3 * 4096, '\x55'));
         writeBytes(path, bytes);
     },
     " is damaged ("},
    {"NewerVersion",
     [](const QString& path) {
         Library::open(path);
         RawDatabase(path).exec("PRAGMA user_version = 1000");
     },
     " was written by a newer soramado (library version 1000; this one knows up to "},
    // No soramado writes a version below 0: it is refused as one from another version, never
    // run through the steps.
    {"VersionBelowZero",
     [](const QString& path) {
         Library::open(path);
         RawDatabase(path).exec("PRAGMA user_version = -1");
     },
     " was written by another soramado (library version -1; this one knows 1 to "},
    {"VersionFarBelowZero",
     [](const QString& path) {
         Library::open(path);
         // Covers the 32-bit extremes of user_version in both directions. The message must print
         // each one exactly as stored.
         RawDatabase(path).exec("PRAGMA user_version = -2147483648");
     },
     " was written by another soramado (library version -2147483648; this one knows 1 to "},
    {"VersionFarAhead",
     [](const QString& path) {
         Library::open(path);
         RawDatabase(path).exec("PRAGMA user_version = 2147483647");
     },
     " was written by a newer soramado (library version 2147483647; this one knows up to "},
    {"AnotherProgramsDatabase", [](const QString& path) { RawDatabase(path).exec("CREATE TABLE notes (text TEXT)"); },
     " is an SQLite database of another program; it was left as it is."},
    {"AnotherProgramsApplicationId",
     [](const QString& path) {
         // This one is refused although it has an episodes table and version 1, because its
         // application_id differs from the one the library writes.
         RawDatabase(path).exec("PRAGMA application_id = 42; CREATE TABLE episodes (id TEXT); PRAGMA user_version = 1");
     },
     " is an SQLite database of another program; it was left as it is."},
};

class LibraryRefusal : public LibraryFileTest, public ::testing::WithParamInterface<RefusalCase> {};

// The folder listing includes hidden files, so a -wal, -shm or journal file left beside the
// refused file would fail the last check.
TEST_P(LibraryRefusal, SaysSoAndLeavesTheFileAsItWas) {
    GetParam().make(path());
    const QByteArray before = fileBytes(path());
    const QStringList folderBefore = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    // An empty file here would mean make did not build what the case needs.
    ASSERT_FALSE(before.isEmpty());

    EXPECT_THAT(messageOf([&] { Library::open(path()); }).toStdString(),
                ::testing::StartsWith(path().toStdString() + GetParam().says));
    EXPECT_EQ(fileBytes(path()), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), folderBefore);
}

// Names each instance after its case, for example
// Files/LibraryRefusal.SaysSoAndLeavesTheFileAsItWas/PlainText.
INSTANTIATE_TEST_SUITE_P(Files, LibraryRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& tested) { return std::string(tested.param.name); });

// SQLite keeps its journal beside the file: in a folder that cannot be written, a command that
// writes is told which folder, and one that only reads still reads, writing nothing there.
TEST_F(LibraryFileTest, AFolderThatCannotBeWrittenIsNamedAndReadersStillRead) {
    const QString folder = dir.filePath(QStringLiteral("data"));
    const QString file = folder + QStringLiteral("/library.sqlite3");
    const QString older = folder + QStringLiteral("/older.sqlite3");
    // Both files are made before the folder becomes unwritable. The older one needs a migration,
    // which the reading open below cannot run.
    Library::open(file).noteSeen({QStringLiteral("4051_01"), QStringLiteral("Morning Talk"), {}, {}, {}, {}, {}});
    writeVersionOneFile(older);
    test::ReadOnlyFolder readOnly(folder);
    // Where the folder could not be made unwritable, the test is skipped with the reason
    // ReadOnlyFolder gives.
    if (!readOnly.made()) GTEST_SKIP() << readOnly.why().toStdString();
    const QByteArray before = fileBytes(file);
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // Only the two library files are there, with no -wal or -shm beside them. The final listing
    // check therefore catches anything the opens add.
    ASSERT_EQ(names, (QStringList{"library.sqlite3", "older.sqlite3"}));

    // A normal open refuses even though the file itself could be read. The message includes the
    // error text ReadOnlyFolder recorded for a write in the folder.
    EXPECT_EQ(messageOf([&] { Library::open(file); }),
              QStringLiteral("The library %1 cannot be used: its folder %2 cannot be written (%3).")
                  .arg(file, folder, readOnly.writeError()));

    LibraryOptions reading;
    // readOnlyWhenUnwritable lets the open fall back to reading when the folder cannot be written.
    // Writes through it then throw LibraryError.
    reading.readOnlyWhenUnwritable = true;
    Library library = Library::open(file, reading);
    ASSERT_EQ(library.entries().size(), 1u);
    EXPECT_EQ(library.entries().front().info.seriesTitle, QStringLiteral("Morning Talk"));
    EXPECT_THROW(library.markSkipped(QStringLiteral("4051_01"), QStringLiteral("no")), LibraryError);
    // An older file would have to be brought forward first.
    EXPECT_EQ(messageOf([&] { Library::open(older, reading); }),
              QStringLiteral("The library %1 cannot be used: its folder %2 cannot be written (%3).")
                  .arg(older, folder, readOnly.writeError()));

    EXPECT_EQ(fileBytes(file), before);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), names);
}

// A view opens the file anew whenever it changed and must write nothing, not even when it
// closes as the last connection: a writable one would fold the write-ahead log into the file
// and delete the log by its name, which a library moved aside meanwhile no longer owns.
TEST_F(LibraryFileTest, AViewOpensReadOnlyAndWritesNothingWhenItClosesLast) {
    // SQLite names the write-ahead log by adding -wal to the database path.
    const QString log = path() + QStringLiteral("-wal");
    LibraryOptions view;
    view.readOnly = true;
    {
        Library writer = Library::open(path());
        writer.noteSeen({QStringLiteral("a"), QStringLiteral("Morning Talk"), {}, {}, {}, {}, {}});
        // The reader opens while the writer is still open, so the writer's close is not the close
        // of the last connection.
        Library reader = Library::open(path(), view);
        // The writer goes first, while the reader keeps the file open: the log stays unfolded.
        { Library gone = std::move(writer); }
        ASSERT_EQ(reader.entries().size(), 1u);
        EXPECT_THROW(reader.markSkipped(QStringLiteral("a"), QStringLiteral("no")), LibraryError);
        // A non-empty log shows the writer's close did not fold the log in.
        ASSERT_TRUE(QFileInfo(log).size() > 0);
        const QByteArray file = fileBytes(path());
        const QByteArray logBytes = fileBytes(log);
        { Library gone = std::move(reader); }
        // After the last connection, the read-only one, closes, the file and the log are both byte
        // for byte the same.
        EXPECT_EQ(fileBytes(path()), file);
        EXPECT_EQ(fileBytes(log), logBytes);
    }
    // A later writable open still sees the row written before.
    EXPECT_EQ(Library::open(path()).entries().size(), 1u);

    // Where there is none, a view makes none, nor its folder.
    const QString elsewhere = dir.filePath(QStringLiteral("none/library.sqlite3"));
    // The message names the missing path.
    EXPECT_EQ(messageOf([&] { Library::open(elsewhere, view); }),
              QStringLiteral("There is no library %1.").arg(elsewhere));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("none"))));
}

TEST_F(LibraryFileTest, AViewOfAnOlderFileBringsItForwardFirst) {
    writeVersionOneFile(path());
    LibraryOptions view;
    view.readOnly = true;
    // A view still runs the migration before reading, as the version check shows, yet the returned
    // view refuses writes.
    Library library = Library::open(path(), view);
    EXPECT_EQ(library.entries().size(), 2u);
    EXPECT_EQ(RawDatabase(path()).value("PRAGMA user_version"), QString::number(Library::kSchemaVersion));
    EXPECT_THROW(library.markSkipped(QStringLiteral("4051_01"), QStringLiteral("no")), LibraryError);
}

TEST_F(LibraryFileTest, RefusesAFolderInPlaceOfTheFile) {
    // A directory with the library file's name takes its place.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("library.sqlite3")));

    EXPECT_EQ(messageOf([&] { Library::open(path()); }),
              path() + QStringLiteral(" is not a file; it was left as it is."));
}

TEST_F(LibraryFileTest, AWriteWaitsForAnotherProcessThenFailsClearly) {
    Library library = Library::open(path(), quick());
    // The holder keeps a write transaction open in another process until it is released, or for 60
    // s by default.
    HolderProcess holder(HolderProcess::What::WriteTransaction, path());
    ASSERT_TRUE(holder.holding()) << holder.output().toStdString();

    // Reading goes on beside the other process's write.
    EXPECT_TRUE(library.entries().empty());
    const auto start = std::chrono::steady_clock::now();
    // noteSeen needs the write lock the holder has, so it waits out the 200 ms busy timeout and
    // throws.
    const QString message = messageOf([&] { library.noteSeen({QStringLiteral("a"), {}, {}, {}, {}, {}, {}}); });
    const auto waited = since(start);

    // The busy timeout is 200 ms; the message names the time really waited.
    EXPECT_GE(lockWaitIn(message, path()), 200) << message.toStdString();
    // The reported wait cannot exceed the time measured around the whole call.
    EXPECT_LE(lockWaitIn(message, path()), waited.count());
    EXPECT_GE(waited, 200ms);

    // Once the holder has ended, the same Library object writes again, and noteSeen returns true.
    ASSERT_TRUE(holder.release());
    EXPECT_TRUE(library.noteSeen({QStringLiteral("a"), {}, {}, {}, {}, {}, {}}));
}

TEST_F(LibraryFileTest, AMigrationWaitsForAnotherProcessAndLeavesTheOldVersion) {
    writeVersionOneFile(path());
    {
        HolderProcess holder(HolderProcess::What::WriteTransaction, path());
        ASSERT_TRUE(holder.holding()) << holder.output().toStdString();

        const auto start = std::chrono::steady_clock::now();
        // Opening a version one file means upgrading it, which needs the write lock the holder
        // keeps, so the open waits and then fails.
        const QString message = messageOf([&] { Library::open(path(), quick()); });
        const auto waited = since(start);

        EXPECT_GE(lockWaitIn(message, path()), 200) << message.toStdString();
        EXPECT_LE(lockWaitIn(message, path()), waited.count());
        EXPECT_GE(waited, 200ms);
        // The upper bound shows the open gives up near its busy timeout instead of waiting for the
        // holder.
        EXPECT_LT(waited, 10s);
        ASSERT_TRUE(holder.release());
    }
    // The failed open left the file at version 1.
    EXPECT_EQ(RawDatabase(path()).value("PRAGMA user_version"), QStringLiteral("1"));

    // With the holder gone, the same open upgrades the file.
    Library::open(path(), quick());
    EXPECT_EQ(RawDatabase(path()).value("PRAGMA user_version"), QString::number(Library::kSchemaVersion));
}

// Files another process may be writing when a run opens them for the first time: a file an
// older build wrote, and one a first run has just created and not yet filled.
struct SharedFileCase {
    const char* name;
    std::function<void(const QString& path)> make;
};

void PrintTo(const SharedFileCase& c, std::ostream* out) { *out << c.name; }

// JustCreatedFile constructs a RawDatabase for the path and destroys it at once, so the file
// exists with nothing the test put in it.
const SharedFileCase kSharedFiles[] = {
    {"VersionOneFile", writeVersionOneFile},
    {"JustCreatedFile", [](const QString& path) { RawDatabase{path}; }},
};

class LibraryOpenBeside : public LibraryFileTest, public ::testing::WithParamInterface<SharedFileCase> {};

TEST_P(LibraryOpenBeside, AFirstOpenWaitsForAnotherProcessesWrite) {
    GetParam().make(path());
    // The holder keeps its write transaction only 500 ms, well under the 10 s busy timeout below,
    // so the open can get through by waiting.
    HolderProcess holder(HolderProcess::What::WriteTransaction, path(), 500ms);
    ASSERT_TRUE(holder.holding()) << holder.output().toStdString();

    LibraryOptions options;
    options.busyTimeout = 10s;
    // No LibraryError means the open waited out the holder instead of failing on the busy file.
    EXPECT_EQ(messageOf([&] { Library::open(path(), options); }), QStringLiteral("(no LibraryError)"));

    ASSERT_TRUE(holder.release());
    RawDatabase db(path());
    EXPECT_EQ(db.value("PRAGMA user_version"), QString::number(Library::kSchemaVersion));
    EXPECT_EQ(db.value("PRAGMA journal_mode"), QStringLiteral("wal"));
}

TEST_P(LibraryOpenBeside, TwoProcessesOpeningAtOnceBothSucceedAndUpgradeOnce) {
    // A few rounds, since each is one throw of the dice for which process gets where first.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        // Each round starts from a newly made file, with the last round's log and shared-memory
        // files removed.
        QFile::remove(path());
        QFile::remove(path() + QStringLiteral("-wal"));
        QFile::remove(path() + QStringLiteral("-shm"));
        GetParam().make(path());
        // Both holders start and report ready before either one opens, so their opens begin close
        // together once they are let go.
        HolderProcess first(HolderProcess::What::Open, path());
        HolderProcess second(HolderProcess::What::Open, path());
        ASSERT_TRUE(first.holding()) << first.output().toStdString();
        ASSERT_TRUE(second.holding()) << second.output().toStdString();

        // Both are let go before waiting on either, so neither open can finish before the other
        // one starts.
        first.letGo();
        second.letGo();
        EXPECT_TRUE(first.release()) << first.output().toStdString();
        EXPECT_TRUE(second.release()) << second.output().toStdString();
        // After release, output includes stderr as well, so any warning or error either process
        // printed fails the comparison.
        EXPECT_EQ(first.output(), QStringLiteral("opened\n"));
        EXPECT_EQ(second.output(), QStringLiteral("opened\n"));

        // A second run of the upgrade would have failed on the columns the first added.
        RawDatabase db(path());
        EXPECT_EQ(db.value("PRAGMA user_version"), QString::number(Library::kSchemaVersion));
        // A count of two shows that both columns added by the version two step are there.
        EXPECT_EQ(db.value("SELECT count(*) FROM pragma_table_info('episodes') WHERE name IN ('bytes', 'seconds')"),
                  QStringLiteral("2"));
        EXPECT_EQ(db.value("PRAGMA journal_mode"), QStringLiteral("wal"));
    }
}

// Names each instance after its case, such as
// Files/LibraryOpenBeside.AFirstOpenWaitsForAnotherProcessesWrite/VersionOneFile.
INSTANTIATE_TEST_SUITE_P(Files, LibraryOpenBeside, ::testing::ValuesIn(kSharedFiles),
                         [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace soramado
