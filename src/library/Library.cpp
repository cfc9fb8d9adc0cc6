/*
 * Keeps the episode library in one SQLite file that threads and processes share. open checks that
 * the file may be used: writable, ours, of a known version and not damaged. It also migrates older
 * files and switches them to WAL, trying steps again while another process holds a lock. Every
 * later call goes through read or write. Both take the connection's mutex and turn SQLite failures
 * into LibraryError, and write also wraps its body in an immediate transaction. The mark methods
 * move an episode row between states with single UPDATEs, and change turns an update that touched
 * no row into an error that names the id.
 */
#include "library/Library.h"

#include "common/PrivateFiles.h"
#include "common/SystemError.h"
#include "library/LibrarySchema.h"
#include "library/LibraryTime.h"
#include "library/SqliteStatement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace soramado {

// The handle, its prepared statements (finalized before it closes) and the turn every call
// takes, so that threads recording in parallel may share one library.
struct Library::Connection {
    // Closes the handle when destroyed, including one left by a failed open; sqlite3_close_v2 does
    // nothing for null.
    struct Handle {
        sqlite3* db;
        ~Handle() { sqlite3_close_v2(db); }
    };
    // Members are destroyed in reverse order: the mutex, then the statements, then the handle, so
    // cached statements are finalized before the handle closes.
    explicit Connection(sqlite3* db) : handle{db}, statements(db) {}
    sqlite3* db() const { return handle.db; }

    Handle handle;
    StatementCache statements;
    std::mutex mutex;
};

namespace {

// `waited`: how long the failed call waited for another process, for a file found locked.
LibraryError describe(const QString& path, const SqliteFailure& failure, std::chrono::milliseconds waited) {
    // NOTADB and CORRUPT are built with true as the second argument. Busy and locked report the
    // wait, e.g. "... gave up after 5000 ms.", and every other code reports SQLite's own text
    // after the path.
    const QString detail = QString::fromUtf8(failure.what());
    switch (failure.primaryCode()) {
    case SQLITE_NOTADB:
        return LibraryError(
            QStringLiteral("%1 is not an SQLite database; it was left as it is. Move it aside to start a new library.")
                .arg(path),
            true);
    case SQLITE_CORRUPT:
        return LibraryError(QStringLiteral("%1 is damaged (%2); it was left as it is. Move it aside to start a new "
                                           "library, or repair it with sqlite3's .recover.")
                                .arg(path, detail),
                            true);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return LibraryError(
            QStringLiteral("%1 is locked by another process; gave up after %2 ms.").arg(path).arg(waited.count()));
    default: return LibraryError(QStringLiteral("%1: %2").arg(path, detail));
    }
}

// The first column of the first row, or 0 when the statement yields no row.
qint64 pragmaValue(sqlite3* db, const char* sql) {
    SqliteStatement statement(db, sql);
    return statement.step() ? statement.integer(0) : 0;
}

// Ends the transaction with a rollback unless committed: nothing half-written stays. A
// deferred one only reads, from one snapshot of the file.
class Transaction {
public:
    enum class Kind { Read, Write };
    // IMMEDIATE takes the write lock at BEGIN, so a busy file fails there, before any change is
    // made; DEFERRED takes no lock until the first read.
    explicit Transaction(sqlite3* db, Kind kind = Kind::Write) : db_(db) {
        execSql(db_, kind == Kind::Write ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED");
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction() {
        // The rollback's result is ignored, since a destructor must not throw.
        if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit() {
        execSql(db_, "COMMIT");
        done_ = true;
    }

private:
    sqlite3* db_;
    bool done_ = false;
};

// A file this build may use as it is or migrate; anything else is refused untouched.
void checkExistingFile(sqlite3* db, const QString& path, qint64 version) {
    // No step leads from a version below 0: such a file was not written by any soramado this
    // one knows of.
    if (version < 0)
        throw LibraryError(QStringLiteral("%1 was written by another soramado (library version %2; this one knows 1 "
                                          "to %3); it was left as it is.")
                               .arg(path)
                               .arg(version)
                               .arg(Library::kSchemaVersion));
    if (version > Library::kSchemaVersion)
        throw LibraryError(QStringLiteral("%1 was written by a newer soramado (library version %2; this one knows up "
                                          "to %3); it was left as it is.")
                               .arg(path)
                               .arg(version)
                               .arg(Library::kSchemaVersion));
    // For version 0, an empty file is a new library and one with any schema object is foreign; for
    // a versioned file, a different application_id makes it foreign.
    const qint64 application = pragmaValue(db, "PRAGMA application_id");
    const bool foreign = version == 0 ? pragmaValue(db, "SELECT count(*) FROM sqlite_schema") > 0
                                      : application != schema::kApplicationId;
    // A nonzero application_id other than ours is refused even at version 0, so an empty file
    // marked by another program is refused too.
    if (foreign || (application != 0 && application != schema::kApplicationId))
        throw LibraryError(
            QStringLiteral("%1 is an SQLite database of another program; it was left as it is.").arg(path));
    // A file at version 0 holds nothing yet, so there is nothing to check for damage.
    if (version == 0) return;
    SqliteStatement check(db, "PRAGMA quick_check(1)");
    // quick_check(1) stops at the first problem and yields "ok" when there is none; the first
    // message goes into the error.
    if (check.step() && check.text(0) != QLatin1String("ok"))
        throw LibraryError(QStringLiteral("%1 is damaged (%2); it was left as it is. Move it aside to start a new "
                                          "library, or repair it with sqlite3's .recover.")
                               .arg(path, check.text(0)),
                           true);
}

// ?1 to ?7: the episode's id and what the feeds say of it, in the table's column order.
SqliteStatement& bindInfo(SqliteStatement& statement, const EpisodeInfo& info) {
    return statement.bind(1, info.id)
        .bind(2, info.seriesTitle)
        .bind(3, info.siteId)
        .bind(4, info.cornerSiteId)
        .bind(5, info.episodeTitle)
        .bind(6, info.airDate)
        .bind(7, info.streamUrl);
}

void migrate(sqlite3* db, qint64 version) {
    // Each step runs in its own write transaction and raises user_version by one. A run stopped
    // partway leaves the file at a version in between, and the next open carries on from there.
    // From 1 to 3: migrateFrom(1), version 2, migrateFrom(2), version 3.
    while (version < Library::kSchemaVersion) {
        Transaction transaction(db);
        // Another process may have migrated while this one waited for the write lock.
        version = pragmaValue(db, "PRAGMA user_version");
        if (version >= Library::kSchemaVersion) break;
        schema::migrateFrom(db, static_cast<int>(version));
        execSql(db, QByteArrayLiteral("PRAGMA user_version = ").append(QByteArray::number(version + 1)).constData());
        transaction.commit();
        ++version;
    }
}

// Why this process cannot write the library at `path` (in `folder`): SQLite keeps its journal
// beside the file, so the folder must be writable as well as the file. Empty when it can.
QString writeProblem(const QString& folder, const QString& path, bool existed) {
    // access checks with the real user and group ids; errno from the failed call is put into the
    // message.
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        return QStringLiteral("its folder %1 cannot be written (%2)").arg(folder, systemErrorText(errno));
    if (existed && ::access(QFile::encodeName(path).constData(), W_OK) != 0)
        return QStringLiteral("the file cannot be written (%1)").arg(systemErrorText(errno));
    return {};
}

// The address SQLite opens a library at without writing anything: read-only, and when no
// journal waits beside the file and none can be made (`folderWritable` false), as a file that
// does not change, for SQLite would otherwise need to make its shared-memory file.
QByteArray readOnlyUri(const QString& path, bool folderWritable) {
    const bool journal = folderWritable || QFileInfo::exists(path + QStringLiteral("-wal"));
    // The path is percent-encoded except for '/', so a '?' or '#' in it stays part of the file
    // name: "/a b/l" becomes "file:/a%20b/l?mode=ro".
    return "file:" + QUrl::toPercentEncoding(path, "/") + (journal ? "?mode=ro" : "?mode=ro&immutable=1");
}

std::chrono::milliseconds since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

bool isBusy(const SqliteFailure& failure) {
    return failure.primaryCode() == SQLITE_BUSY || failure.primaryCode() == SQLITE_LOCKED;
}

// A step of opening, tried again while another process holds the file until `timeout` has
// passed since the first try. SQLite's busy handler waits within a try, for what is left of the
// timeout, but not in every state: switching a file to WAL while another process writes to it
// fails at once. A file still locked then is reported with the time really waited.
void untilFree(sqlite3* db, const QString& path, std::chrono::milliseconds timeout, const std::function<void()>& step) {
    using namespace std::chrono_literals;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        // Each try may wait only for what is left of the timeout: with 5000 ms allowed and 1200 ms
        // spent, the busy handler gets 3800 ms, and never less than 0.
        sqlite3_busy_timeout(db, static_cast<int>(std::max(timeout - since(start), 0ms).count()));
        try {
            step();
            break;
        } catch (const SqliteFailure& failure) {
            // Only busy and locked failures are tried again; any other failure leaves at once,
            // unchanged.
            if (!isBusy(failure)) throw;
            if (since(start) >= timeout) throw describe(path, failure, since(start));
        }
        // The pause is at most 10 ms and never runs past the timeout; a negative time left means
        // no sleep at all.
        std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(10ms, timeout - since(start)));
    }
    // The full timeout is set again for every call after opening.
    sqlite3_busy_timeout(db, static_cast<int>(timeout.count()));
}

}  // namespace

QString Library::defaultPath(const QString& dataHome) {
    // Gives dataHome/soramado/library.sqlite3; open makes the folder, not this.
    return QDir(dataHome).filePath(QStringLiteral("soramado/library.sqlite3"));
}

// changesAtOpen_ is taken after migration, so changedSinceOpen only sees changes made by the calls
// that follow.
Library::Library(QString path, LibraryOptions options, std::unique_ptr<Connection> connection)
    : path_(std::move(path)), options_(std::move(options)), db_(std::move(connection)),
      changesAtOpen_(sqlite3_total_changes64(db_->db())) {}
Library::Library(Library&&) noexcept = default;
Library& Library::operator=(Library&&) noexcept = default;
Library::~Library() = default;

Library Library::open(const QString& path, LibraryOptions options) {
    const QFileInfo file(path);
    const QString absolute = file.absoluteFilePath();
    // A view makes nothing, not even the folder.
    if (options.readOnly && !file.exists()) throw LibraryError(QStringLiteral("There is no library %1.").arg(absolute));
    try {
        // The folder is made before the file is looked at again; a failure there becomes a
        // LibraryError with the same message.
        makePrivateFolder(file.absolutePath());
    } catch (const AppError& error) {
        throw LibraryError(error.message());
    }
    const bool existed = file.exists();
    if (existed && !file.isFile())
        throw LibraryError(QStringLiteral("%1 is not a file; it was left as it is.").arg(absolute));
    const QString unwritable = writeProblem(file.absolutePath(), absolute, existed);
    // An unwritable library is opened read-only only when the options allow it and the file
    // already exists; a missing file in an unwritable folder is always refused.
    const bool readOnly = !unwritable.isEmpty() || options.readOnly;
    const auto refuseToWrite = [&] {
        return LibraryError(QStringLiteral("The library %1 cannot be used: %2.").arg(absolute, unwritable));
    };
    if (!unwritable.isEmpty() && !((options.readOnlyWhenUnwritable || options.readOnly) && existed))
        throw refuseToWrite();

    const auto opening = std::chrono::steady_clock::now();
    std::unique_ptr<Connection> connection;
    try {
        // Only read-only opens read the address as a URI, so readOnlyUri's query takes effect; a
        // writable open creates the file only when it was missing.
        const int flags = readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI
                                   : SQLITE_OPEN_READWRITE | (existed ? 0 : SQLITE_OPEN_CREATE);
        const QByteArray address = readOnly ? readOnlyUri(absolute, unwritable.isEmpty()) : QFile::encodeName(absolute);
        sqlite3* db = nullptr;
        const int opened = sqlite3_open_v2(address.constData(), &db, flags, nullptr);
        // Owned at once: a handle comes back even when opening failed.
        connection = std::make_unique<Connection>(db);
        // A null handle means SQLite could not allocate one, so the message comes from the result
        // code alone.
        if (db == nullptr) throw SqliteFailure(opened, QString::fromUtf8(sqlite3_errstr(opened)));
        checkSqlite(db, opened);
        // Failures then carry extended codes, such as SQLITE_BUSY_SNAPSHOT for SQLITE_BUSY.
        sqlite3_extended_result_codes(db, 1);
        const auto timeout = options.busyTimeout;

        // Version, owner and tables are read from one snapshot: another run creating the file at
        // this moment is seen either not at all or whole, never as tables without a version.
        qint64 version = 0;
        // When checkExistingFile throws, the snapshot rolls back as it leaves the scope.
        untilFree(db, absolute, timeout, [&] {
            Transaction snapshot(db, Transaction::Kind::Read);
            version = pragmaValue(db, "PRAGMA user_version");
            checkExistingFile(db, absolute, version);
            snapshot.commit();
        });
        // An older file is brought forward before anything reads it, which needs writing.
        if (readOnly && version < kSchemaVersion) {
            // An older file read-only is reopened once writable, which migrates it, and then
            // opened again as asked; one this process cannot write is refused rather than read in
            // its old form.
            if (!unwritable.isEmpty()) throw refuseToWrite();
            // The read-only handle closes first. The writable Library the next line returns is
            // dropped at once, closing its handle before the final open.
            connection.reset();
            LibraryOptions writing = options;
            writing.readOnly = false;
            Library::open(absolute, writing);
            return Library::open(absolute, options);
        }
        // A reader then never waits for a watch run's writes; the mode stays with the file.
        if (version < kSchemaVersion)
            untilFree(db, absolute, timeout, [&] { execSql(db, "PRAGMA journal_mode = WAL"); });
        // foreign_keys belongs to the connection, not the file, so every open turns it on.
        execSql(db, "PRAGMA foreign_keys = ON");
        // With version already at kSchemaVersion, migrate does nothing.
        untilFree(db, absolute, timeout, [&] { migrate(db, version); });
    } catch (const SqliteFailure& failure) {
        // The time reported counts from the start of the whole open, not from the failed step.
        throw describe(absolute, failure, since(opening));
    }
    return Library(absolute, std::move(options), std::move(connection));
}

// An episode not yet in the library is wanted too.
bool Library::wantsRecording(const QString& id) {
    const std::optional<EpisodeEntry> found = entry(id);
    return !found || found->isDue(options_.clock());
}

// True only when the row was new.
bool Library::noteSeen(const EpisodeInfo& info) { return noteSeen(std::vector<EpisodeInfo>{info}) == 1; }

int Library::noteSeen(const std::vector<EpisodeInfo>& episodes) {
    int added = 0;
    // One timestamp serves the whole batch, and all rows go in one transaction.
    const QString seen = now();
    write([&](StatementCache& cache) {
        for (const EpisodeInfo& info : episodes) {
            SqliteStatement insert(cache,
                                   "INSERT INTO episodes (id, series_title, site_id, corner_site_id, episode_title, "
                                   "air_date, stream_url, first_seen) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
                                   "ON CONFLICT (id) DO NOTHING");
            bindInfo(insert, info).bind(8, seen);
            insert.run();
            // After ON CONFLICT DO NOTHING, sqlite3_changes is 0 for a known id, so only known
            // rows reach the update.
            if (sqlite3_changes(cache.db()) > 0) {
                ++added;
                continue;
            }
            // An unchanged row is not written again: most runs change nothing.
            SqliteStatement update(cache,
                                   "UPDATE episodes SET series_title = ?2, site_id = ?3, corner_site_id = ?4, "
                                   "episode_title = ?5, air_date = ?6, stream_url = ?7 WHERE id = ?1 AND "
                                   "(series_title, site_id, corner_site_id, episode_title, air_date, stream_url) "
                                   "IS NOT (?2, ?3, ?4, ?5, ?6, ?7)");
            // IS NOT compares the row values treating NULL as a value, so a field that is NULL and
            // stays NULL counts as unchanged.
            bindInfo(update, info);
            update.run();
        }
    });
    return added;
}

void Library::markRecording(const QString& id) {
    // The try is counted when it starts. markNotCounted, markInterrupted and releaseAbandoned take
    // it back for a row still recording.
    change(id, "UPDATE episodes SET state = 'recording', attempts = attempts + 1, last_attempt = ?2 WHERE id = ?1",
           [&](SqliteStatement& s) { s.bind(2, now()); });
}

void Library::markRecorded(const QString& id, const QString& file, qint64 bytes, double seconds,
                           std::optional<double> streamSeconds, std::optional<double> slotSeconds) {
    change(
        id,
        "UPDATE episodes SET state = 'recorded', file = ?2, bytes = ?3, seconds = ?4, recorded_at = ?5, "
        "last_error = NULL, stream_seconds = ?6, slot_seconds = ?7 WHERE id = ?1",
        [&](SqliteStatement& s) {
            s.bind(2, file).bind(3, bytes).bind(4, seconds).bind(5, now()).bind(6, streamSeconds).bind(7, slotSeconds);
        });
}

void Library::markFailed(const QString& id, const QString& reason) {
    const QString at = now();
    // A skip the user made while it recorded stays, with its reason.
    change(id,
           "UPDATE episodes SET state = CASE WHEN state = 'skipped' THEN state ELSE 'failed' END, "
           "last_error = CASE WHEN state = 'skipped' THEN last_error ELSE ?2 END, last_failure = ?3 WHERE id = ?1",
           [&](SqliteStatement& s) { s.bind(2, reason).bind(3, at); });
    // The try is logged as counted whether the row became failed or stayed skipped, in a
    // transaction after the state change has committed.
    noteTry(id, at, reason, true);
}

void Library::markNotCounted(const QString& id, const QString& reason) {
    const QString at = now();
    // Only a row still recording loses its try and goes back to pending. last_failure is not
    // touched, so the back-off of earlier failures still holds: recording with attempts 3 becomes
    // pending with 2.
    change(id,
           "UPDATE episodes SET attempts = CASE WHEN state = 'recording' THEN max(attempts - 1, 0) ELSE attempts END, "
           "state = CASE WHEN state = 'recording' THEN 'pending' ELSE state END, "
           "last_error = CASE WHEN state = 'skipped' THEN last_error ELSE ?2 END WHERE id = ?1",
           [&](SqliteStatement& s) { s.bind(2, reason); });
    noteTry(id, at, reason, false);
}

void Library::noteTry(const QString& id, const QString& at, const QString& reason, bool counted) {
    write([&](StatementCache& cache) {
        // One row per try, kept in the order added; failedTries reads them back by rowid.
        SqliteStatement insert(cache, "INSERT INTO tries (episode_id, at, reason, counted) VALUES (?1, ?2, ?3, ?4)");
        insert.bind(1, id).bind(2, at).bind(3, reason).bind(4, qint64{counted ? 1 : 0});
        insert.run();
    });
}

void Library::markMissed(const QString& id) {
    change(id, "UPDATE episodes SET state = 'missed', missed_at = ?2 WHERE id = ?1",
           [&](SqliteStatement& s) { s.bind(2, now()); });
}

// Only a recorded row becomes removed. Unlike change, this throws nothing: false for an unknown id
// and for a row in any other state.
bool Library::markRemoved(const QString& id, const QString& reason) {
    bool removed = false;
    const QString at = now();
    write([&](StatementCache& cache) {
        SqliteStatement update(cache,
                               "UPDATE episodes SET state = 'removed', last_error = ?2, removed_at = ?3 "
                               "WHERE id = ?1 AND state = 'recorded'");
        update.bind(1, id).bind(2, reason).bind(3, at);
        update.run();
        removed = sqlite3_changes(cache.db()) > 0;
    });
    return removed;
}

bool Library::retryNow(const QString& id) {
    // Clears the back-off, and makes every row but a recorded one pending, including skipped,
    // missed and removed ones. A recorded row is still touched, so change throws for an unknown
    // id; that case returns false, and any other error passes on.
    try {
        change(id,
               "UPDATE episodes SET state = CASE WHEN state = 'recorded' THEN state ELSE 'pending' END, "
               "last_failure = NULL WHERE id = ?1",
               [](SqliteStatement&) {});
    } catch (const LibraryError&) {
        if (!entry(id)) return false;
        throw;
    }
    return true;
}

int Library::releaseAbandoned() {
    // Every row left recording goes back to pending with its try taken back; the count returned is
    // the number of such rows.
    int released = 0;
    write([&](StatementCache& cache) {
        SqliteStatement update(cache,
                               "UPDATE episodes SET attempts = max(attempts - 1, 0), state = 'pending' "
                               "WHERE state = 'recording'");
        update.run();
        released = sqlite3_changes(cache.db());
    });
    return released;
}

void Library::noteFoundRecording(const EpisodeInfo& info, const QString& file, qint64 bytes) {
    noteFoundRecordings({{info, file, bytes}});
}

void Library::noteFoundRecordings(const std::vector<RecordingOnDisk>& found) {
    if (found.empty()) return;
    const QString at = now();
    write([&](StatementCache& cache) {
        for (const RecordingOnDisk& recording : found) {
            // A new id is inserted as recorded, with first_seen and recorded_at both now. A known
            // row that is not yet recorded becomes recorded and keeps an earlier recorded_at. A
            // recorded row is left as it is, file and bytes included.
            SqliteStatement insert(cache,
                                   "INSERT INTO episodes (id, series_title, site_id, corner_site_id, episode_title, "
                                   "air_date, stream_url, first_seen, state, file, bytes, recorded_at) VALUES (?1, "
                                   "?2, ?3, ?4, ?5, ?6, ?7, ?8, 'recorded', ?9, ?10, ?8) ON CONFLICT (id) DO UPDATE "
                                   "SET state = 'recorded', file = ?9, bytes = ?10, recorded_at = "
                                   "coalesce(recorded_at, ?8), last_error = NULL WHERE state != 'recorded'");
            bindInfo(insert, recording.info).bind(8, at).bind(9, recording.file).bind(10, recording.bytes);
            insert.run();
        }
    });
}

QSet<QString> Library::recordedIds() {
    QSet<QString> ids;
    read([&](StatementCache& cache) {
        SqliteStatement select(cache, "SELECT id FROM episodes WHERE state = 'recorded'");
        while (select.step()) ids.insert(select.text(0));
    });
    return ids;
}

std::optional<QString> Library::cachedEpisodeId(const QString& file, qint64 size, qint64 mtimeNs) {
    std::optional<QString> found;
    read([&](StatementCache& cache) {
        // A hit needs path, size and modification time all to match, so a file changed since it
        // was tagged misses.
        SqliteStatement select(cache,
                               "SELECT episode_id FROM file_tags WHERE path = ?1 AND size = ?2 AND mtime_ns = ?3");
        select.bind(1, file).bind(2, size).bind(3, mtimeNs);
        if (select.step()) found = select.text(0);
    });
    return found;
}

void Library::cacheEpisodeId(const QString& file, qint64 size, qint64 mtimeNs, const QString& episodeId) {
    cacheEpisodeIds({{file, size, mtimeNs, episodeId}});
}

void Library::cacheEpisodeIds(const std::vector<FileTag>& tags) {
    if (tags.empty()) return;
    write([&](StatementCache& cache) {
        for (const FileTag& tag : tags) {
            // One row per path: a newer tag replaces the older one.
            SqliteStatement upsert(cache,
                                   "INSERT INTO file_tags (path, size, mtime_ns, episode_id) VALUES (?1, ?2, ?3, ?4) "
                                   "ON CONFLICT (path) DO UPDATE SET size = ?2, mtime_ns = ?3, episode_id = ?4");
            upsert.bind(1, tag.file).bind(2, tag.size).bind(3, tag.mtimeNs).bind(4, tag.episodeId);
            upsert.run();
        }
    });
}

std::vector<FailedTry> Library::failedTries(const QString& id) {
    std::vector<FailedTry> tries;
    read([&](StatementCache& cache) {
        SqliteStatement select(cache, "SELECT at, reason, counted FROM tries WHERE episode_id = ?1 ORDER BY rowid");
        select.bind(1, id);
        while (select.step())
            tries.push_back({libraryTimeOf(select, 0).value_or(QDateTime()), select.text(1), select.integer(2) != 0});
    });
    return tries;
}

void Library::markSkipped(const QString& id, const QString& reason) {
    // Sets skipped from any state; markFailed and markNotCounted keep the reason given here
    // afterwards.
    change(id, "UPDATE episodes SET state = 'skipped', last_error = ?2 WHERE id = ?1",
           [&](SqliteStatement& s) { s.bind(2, reason); });
}

void Library::markInterrupted(const QString& id) {
    // Only a row being recorded goes back; one already recorded or failed stays as it is.
    change(id,
           "UPDATE episodes SET attempts = CASE WHEN state = 'recording' THEN max(attempts - 1, 0) ELSE attempts END, "
           "state = CASE WHEN state = 'recording' THEN 'pending' ELSE state END WHERE id = ?1",
           [](SqliteStatement&) {});
}

namespace {

// The column order matches entryOf's indexes; the trailing space lets a WHERE or ORDER BY clause
// be appended.
constexpr const char* kEntryColumns =
    "SELECT id, series_title, site_id, corner_site_id, episode_title, air_date, stream_url, state, attempts, "
    "last_error, file, first_seen, last_attempt, recorded_at, bytes, seconds, last_failure, "
    "stream_seconds, slot_seconds, missed_at, removed_at FROM episodes ";

EpisodeEntry entryOf(const SqliteStatement& row) {
    EpisodeEntry entry;
    entry.info = {row.text(0), row.text(1), row.text(2), row.text(3), row.text(4), row.text(5), row.text(6)};
    // An unknown state word reads as Pending.
    entry.state = stateFromName(row.text(7)).value_or(EpisodeState::Pending);
    entry.attempts = static_cast<int>(row.integer(8));
    entry.lastError = row.text(9);
    entry.file = row.text(10);
    entry.firstSeen = libraryTimeOf(row, 11).value_or(QDateTime());
    entry.lastAttempt = libraryTimeOf(row, 12);
    entry.recordedAt = libraryTimeOf(row, 13);
    // NULL numbers stay nullopt rather than 0.
    if (!row.isNull(14)) entry.bytes = row.integer(14);
    if (!row.isNull(15)) entry.seconds = row.real(15);
    entry.lastFailure = libraryTimeOf(row, 16);
    if (!row.isNull(17)) entry.streamSeconds = row.real(17);
    if (!row.isNull(18)) entry.slotSeconds = row.real(18);
    entry.missedAt = libraryTimeOf(row, 19);
    entry.removedAt = libraryTimeOf(row, 20);
    return entry;
}

}  // namespace

std::optional<EpisodeEntry> Library::entry(const QString& id) {
    std::optional<EpisodeEntry> found;
    read([&](StatementCache& cache) {
        SqliteStatement select(cache, QByteArray(kEntryColumns).append("WHERE id = ?1").constData());
        select.bind(1, id);
        if (select.step()) found = entryOf(select);
    });
    return found;
}

std::vector<EpisodeEntry> Library::seriesEntries(const QString& siteId, const QString& cornerSiteId) {
    std::vector<EpisodeEntry> out;
    read([&](StatementCache& cache) {
        SqliteStatement select(
            cache,
            QByteArray(kEntryColumns).append("WHERE site_id = ?1 AND corner_site_id = ?2 ORDER BY rowid").constData());
        select.bind(1, siteId).bind(2, cornerSiteId);
        while (select.step()) out.push_back(entryOf(select));
    });
    return out;
}

void Library::setKeeping(const QString& keyword, const Keeping& keeping) {
    write([&](StatementCache& cache) {
        // Keeping all is stored as no row, so keepings() returns only limits; any other keeping is
        // upserted, with a missing limit stored as NULL.
        if (keeping.keepsAll()) {
            SqliteStatement remove(cache, "DELETE FROM keeping WHERE keyword = ?1");
            remove.bind(1, keyword);
            remove.run();
            return;
        }
        SqliteStatement upsert(cache,
                               "INSERT INTO keeping (keyword, newest, days) VALUES (?1, ?2, ?3) "
                               "ON CONFLICT (keyword) DO UPDATE SET newest = ?2, days = ?3");
        const auto number = [](std::optional<int> n) { return n ? std::optional<qint64>(*n) : std::nullopt; };
        upsert.bind(1, keyword).bind(2, number(keeping.newest)).bind(3, number(keeping.days));
        upsert.run();
    });
}

std::map<QString, Library::Keeping> Library::keepings() {
    std::map<QString, Keeping> out;
    read([&](StatementCache& cache) {
        SqliteStatement select(cache, "SELECT keyword, newest, days FROM keeping");
        while (select.step()) {
            // A NULL column leaves that Keeping field at its default.
            Keeping& keeping = out[select.text(0)];
            if (!select.isNull(1)) keeping.newest = static_cast<int>(select.integer(1));
            if (!select.isNull(2)) keeping.days = static_cast<int>(select.integer(2));
        }
    });
    return out;
}

bool Library::changedSinceOpen() const {
    const std::lock_guard turn(db_->mutex);
    // Counts the rows this connection's own statements changed after open. A write that changed
    // nothing, such as noteSeen with no new or altered episode, leaves it false.
    return sqlite3_total_changes64(db_->db()) != changesAtOpen_;
}

void Library::copyTo(const QString& target) {
    read([&](StatementCache& cache) {
        // VACUUM INTO writes a compacted copy under the read turn, without a write transaction;
        // SQLite refuses a target that exists and is not empty.
        SqliteStatement vacuum(cache, "VACUUM INTO ?1");
        vacuum.bind(1, target);
        vacuum.run();
    });
}

std::vector<EpisodeEntry> Library::entries(Filter filter) {
    QByteArray sql(kEntryColumns);
    // Pending includes rows being recorded; any other filter value lists every row.
    if (filter == Filter::Failed) sql.append("WHERE state = 'failed' ");
    if (filter == Filter::Pending) sql.append("WHERE state IN ('pending', 'recording') ");
    if (filter == Filter::Missed) sql.append("WHERE state = 'missed' ");
    // Rows are sorted by recorded_at, else last_attempt, else first_seen, with ties kept in
    // insertion order.
    sql.append("ORDER BY coalesce(recorded_at, last_attempt, first_seen), rowid");
    std::vector<EpisodeEntry> out;
    read([&](StatementCache& cache) {
        SqliteStatement select(cache, sql.constData());
        while (select.step()) out.push_back(entryOf(select));
    });
    return out;
}

QString Library::now() const { return libraryTimeText(options_.clock()); }

void Library::read(const std::function<void(StatementCache&)>& body) {
    // The mutex is held for the whole body, so only one thread at a time uses the connection and
    // its cached statements. It is not recursive, so a body must not call read or write again.
    const std::lock_guard turn(db_->mutex);
    // The wait reported on failure starts after the lock is taken, so it leaves out time spent
    // waiting on other threads.
    const auto start = std::chrono::steady_clock::now();
    try {
        body(db_->statements);
    } catch (const SqliteFailure& failure) {
        throw describe(path_, failure, since(start));
    }
}

void Library::write(const std::function<void(StatementCache&)>& body) {
    read([&](StatementCache& cache) {
        // A throw from body rolls the transaction back before read turns it into a LibraryError.
        Transaction transaction(cache.db());
        body(cache);
        transaction.commit();
    });
}

void Library::change(const QString& id, const char* sql, const std::function<void(SqliteStatement&)>& bindMore) {
    // The id is bound as ?1 and bindMore adds the rest.
    bool known = false;
    write([&](StatementCache& cache) {
        SqliteStatement update(cache, sql);
        update.bind(1, id);
        bindMore(update);
        update.run();
        // An UPDATE that matches a row counts it even when it writes the same values, so zero
        // means the id is unknown.
        known = sqlite3_changes(cache.db()) > 0;
    });
    // The unknown-id error comes only after the empty transaction has committed.
    if (!known) throw LibraryError(QStringLiteral("No episode %1 in %2.").arg(id, path_));
}

}  // namespace soramado
