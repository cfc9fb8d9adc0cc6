#pragma once

#include "library/EpisodeEntry.h"
#include "library/LibraryError.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>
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
};

// The record of what was caught: one row per episode id, in an SQLite file.
// Throws LibraryError naming the file when it is not a database, is damaged, was written by a
// newer version, or stays locked by another process past the busy timeout. Such a file is
// never recreated nor changed.
// Two watch runs must not use one library at the same time for recording: hold the WatchLock.
// Within a process, threads may share one Library: its calls take turns.
class Library {
public:
    // <dataHome>/soramado/library.sqlite3
    static QString defaultPath(const QString& dataHome);

    // The schema version this build writes; older files are migrated forward on open.
    static constexpr int kSchemaVersion = 2;

    // Creates the folder (0700) and the file when missing.
    static Library open(const QString& path, LibraryOptions options = {});

    Library(Library&&) noexcept;
    Library& operator=(Library&&) noexcept;
    ~Library();

    const QString& path() const { return path_; }

    // True for an episode never seen, and for one that wantsRecording().
    bool wantsRecording(const QString& id);

    // Adds the episode as pending when new, else refreshes what the feeds say of it
    // (titles, date, stream) and leaves its state alone. True when the episode was new.
    bool noteSeen(const EpisodeInfo& info);
    // The same for a series' episodes at once, in one transaction; the number that were new.
    int noteSeen(const std::vector<EpisodeInfo>& episodes);

    // The states below throw LibraryError for an id never noted.
    // One more attempt, started now.
    void markRecording(const QString& id);
    void markRecorded(const QString& id, const QString& file, qint64 bytes, double seconds);
    void markFailed(const QString& id, const QString& reason);
    void markSkipped(const QString& id, const QString& reason);
    // A recording stopped by the user (Ctrl+C, SIGTERM): back to pending, and the attempt is
    // not counted, since the episode did nothing wrong.
    void markInterrupted(const QString& id);

    std::optional<EpisodeEntry> entry(const QString& id);

    enum class Filter {
        All,
        Failed,   // state failed, whether tries are left or not
        Pending,  // pending or recording
    };
    // In order of their last event (recorded, else last attempt, else first seen), oldest first.
    std::vector<EpisodeEntry> entries(Filter filter = Filter::All);

private:
    struct Connection;
    Library(QString path, LibraryOptions options, std::unique_ptr<Connection> connection);
    QString now() const;
    // Runs `body` on the connection; an SQLite failure leaves as a LibraryError naming the file.
    void read(const std::function<void(StatementCache&)>& body);
    // The same inside one write transaction, rolled back when `body` throws.
    void write(const std::function<void(StatementCache&)>& body);
    // Runs an UPDATE whose ?1 is the id; throws LibraryError when no row has that id.
    void change(const QString& id, const char* sql, const std::function<void(SqliteStatement&)>& bindMore);

    QString path_;
    LibraryOptions options_;
    std::unique_ptr<Connection> db_;
};

}  // namespace soramado
