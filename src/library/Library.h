#pragma once

#include "library/EpisodeEntry.h"
#include "library/LibraryError.h"
#include "library/RunRecord.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace soramado {

class SqliteStatement;
class StatementCache;

struct LibraryOptions {
    // The time stamped on rows; UTC. Tests pass a fixed one.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
    // How long a write waits for another process's write to end before failing.
    std::chrono::milliseconds busyTimeout{5000};
    // For a command that only reads: an existing library that this process cannot write (its
    // folder or the file is read-only) is opened read-only instead of refused. Writes then
    // fail; an older file that would need migrating is refused.
    bool readOnlyWhenUnwritable = false;
    // For a view that opens the file again whenever it changed: an existing library is opened
    // read-only even where this process could write, so that it writes nothing, not even when
    // it closes (SQLite's last connection otherwise folds the write-ahead log into the file
    // and deletes the log, by its name, which a library moved aside meanwhile no longer owns).
    // An older file is brought forward first where it can be written.
    bool readOnly = false;
};

// The record of what was caught: one row per episode id, in an SQLite file.
// Throws LibraryError naming the file when it is not a database, is damaged, was written by a
// version this one does not know (newer, or a user_version below 0), cannot be written (the
// message names the folder that cannot be), or stays locked by another process past the busy
// timeout. Such a file is never recreated nor changed.
// Two watch runs must not use one library at the same time for recording: hold the WatchLock.
// Within a process, threads may share one Library: its calls take turns.
class Library {
public:
    // <dataHome>/soramado/library.sqlite3
    static QString defaultPath(const QString& dataHome);

    // The schema version this build writes; older files are migrated forward on open.
    static constexpr int kSchemaVersion = 6;

    // Creates the folder (0700) and the file when missing.
    static Library open(const QString& path, LibraryOptions options = {});

    Library(Library&&) noexcept;
    Library& operator=(Library&&) noexcept;
    ~Library();

    const QString& path() const { return path_; }

    // True for an episode never seen, and for one that is due now (EpisodeEntry::isDue).
    bool wantsRecording(const QString& id);

    // Adds the episode as pending when new, else refreshes what the feeds say of it
    // (titles, date, stream) and leaves its state alone. True when the episode was new.
    bool noteSeen(const EpisodeInfo& info);
    // The same for a series' episodes at once, in one transaction; the number that were new.
    int noteSeen(const std::vector<EpisodeInfo>& episodes);

    // The states below throw LibraryError for an id never noted.
    // One more attempt, started now.
    void markRecording(const QString& id);
    // `streamSeconds` is the length its stream announced and `slotSeconds` the broadcast's,
    // when known.
    void markRecorded(const QString& id, const QString& file, qint64 bytes, double seconds,
                      std::optional<double> streamSeconds = std::nullopt,
                      std::optional<double> slotSeconds = std::nullopt);
    // A failure of the episode's own: the try counts and the next one waits (retryDelay).
    void markFailed(const QString& id, const QString& reason);
    // A failure that is not the episode's (no network, a full disk, ffmpeg missing): back to
    // pending, due again at the next run; the try is kept with its reason but not counted.
    void markNotCounted(const QString& id, const QString& reason);
    // The user's: it stays skipped, whatever the recording running meanwhile ends with (but a
    // file kept, which markRecorded notes).
    void markSkipped(const QString& id, const QString& reason);
    // A recording stopped by the user (Ctrl+C, SIGTERM): back to pending, and the attempt is
    // not counted, since the episode did nothing wrong.
    void markInterrupted(const QString& id);
    // It left the catalogue unrecorded.
    void markMissed(const QString& id);
    // Its recording was deleted (`reason`: by keeping, or by its user): it stays in the library as
    // removed and is not due again. Only a recorded episode changes; false for any other.
    bool markRemoved(const QString& id, const QString& reason);
    // Due at once, whatever it failed or was skipped for or however it was removed; a recorded
    // episode stays recorded. False for an id never noted.
    bool retryNow(const QString& id);

    // Rows left "recording" by runs that died go back to pending without spending their try.
    // Only a run that holds the watch lock may call it; the number of rows.
    int releaseAbandoned();

    // A recording of the episode found on disk (its file carries the episode's id): the row is
    // added or marked recorded with that file, unless it is recorded already.
    void noteFoundRecording(const EpisodeInfo& info, const QString& file, qint64 bytes);
    struct RecordingOnDisk {
        EpisodeInfo info;
        QString file;
        qint64 bytes = 0;
    };
    // The same for many, in one transaction.
    void noteFoundRecordings(const std::vector<RecordingOnDisk>& found);
    // The ids of the episodes recorded.
    QSet<QString> recordedIds();

    // What the file of this size and modification time said its episode id was, when read
    // before; an empty id for a file without one.
    std::optional<QString> cachedEpisodeId(const QString& file, qint64 size, qint64 mtimeNs);
    void cacheEpisodeId(const QString& file, qint64 size, qint64 mtimeNs, const QString& episodeId);
    struct FileTag {
        QString file;
        qint64 size = 0;
        qint64 mtimeNs = 0;
        QString episodeId;
    };
    // The same for many, in one transaction.
    void cacheEpisodeIds(const std::vector<FileTag>& tags);

    std::optional<EpisodeEntry> entry(const QString& id);
    // Every episode of the series, in any state, oldest noted first.
    std::vector<EpisodeEntry> seriesEntries(const QString& siteId, const QString& cornerSiteId);

    // How many recordings a subscription keeps: the newest N episodes, those of the last D days,
    // or (neither set) all.
    struct Keeping {
        std::optional<int> newest;
        std::optional<int> days;
        bool keepsAll() const { return !newest && !days; }
        bool operator==(const Keeping&) const = default;
    };
    // Replaces the keyword's keeping; one that keeps all is not stored.
    void setKeeping(const QString& keyword, const Keeping& keeping);
    // Every keyword's keeping that does not keep all.
    std::map<QString, Keeping> keepings();

    // Whether this connection has written anything since it was opened (a migration aside).
    bool changedSinceOpen() const;
    // A consistent copy of the whole library at `target` (VACUUM INTO), which must not exist.
    void copyTo(const QString& target);
    // Every failed try of the episode, oldest first.
    std::vector<FailedTry> failedTries(const QString& id);

    enum class Filter {
        All,
        Failed,   // state failed
        Pending,  // pending or recording
        Missed,   // left the catalogue unrecorded
    };
    // In order of their last event (recorded, else last attempt, else first seen), oldest first.
    std::vector<EpisodeEntry> entries(Filter filter = Filter::All);

    // --- The runs, and what the user was told of them ---

    void noteRun(const RunRecord& run);
    // The latest run, and the latest good one (RunRecord::good); nothing when there is none.
    std::optional<RunRecord> lastRun();
    std::optional<RunRecord> lastGoodRun();
    // When the first run noted started.
    std::optional<QDateTime> firstRunStarted();

    // A run's keywords and whether each matched a series at `at`: those no longer given are
    // forgotten, new ones start their silence now.
    void noteKeywordMatches(const std::vector<std::pair<QString, bool>>& matched, const QDateTime& at);
    std::vector<KeywordSilence> keywordSilences();

    std::vector<AlertKey> alertsSent();
    // What is being told now, sent at `at` unless kept from before; the others ended.
    void keepAlertsSent(const std::vector<AlertKey>& current, const QDateTime& at);

    // When `what` was last looked at (the status command's "missed since the last look"), and
    // noting a look now.
    std::optional<QDateTime> lastLook(const QString& what);
    void noteLook(const QString& what, const QDateTime& at);

private:
    struct Connection;
    Library(QString path, LibraryOptions options, std::unique_ptr<Connection> connection);
    QString now() const;
    // Runs `body` on the connection; an SQLite failure leaves as a LibraryError naming the file.
    void read(const std::function<void(StatementCache&)>& body);
    // The same inside one write transaction, rolled back when `body` throws.
    void write(const std::function<void(StatementCache&)>& body);
    void noteTry(const QString& id, const QString& at, const QString& reason, bool counted);
    // Runs an UPDATE whose ?1 is the id; throws LibraryError when no row has that id.
    void change(const QString& id, const char* sql, const std::function<void(SqliteStatement&)>& bindMore);

    QString path_;
    LibraryOptions options_;
    std::unique_ptr<Connection> db_;
    qint64 changesAtOpen_ = 0;
};

}  // namespace soramado
