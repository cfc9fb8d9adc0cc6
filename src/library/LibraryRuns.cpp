// The library's record of runs, of the followed keywords' matches and of what the user was
// told: what makes a recorder that stopped working show it.
#include "library/Library.h"
#include "library/LibraryTime.h"
#include "library/SqliteStatement.h"

#include <set>

namespace soramado {

namespace {

// Column order is what runOf reads by index (0 started … 10 disk_floor), so the two must change
// together; the trailing space lets each query append its own WHERE and ORDER BY clauses.
constexpr const char* kRunColumns =
    "SELECT started, seconds, reached_catalogue, recorded, failed_episode, failed_other, series_unread, stopped, "
    "error, disk_free, disk_floor FROM runs ";

// Builds a RunRecord from a row selected with kRunColumns. The error and disk fields are set only
// when their column is not NULL, and an unreadable start time becomes a default QDateTime rather
// than failing the read.
RunRecord runOf(const SqliteStatement& row) {
    RunRecord run;
    run.started = libraryTimeOf(row, 0).value_or(QDateTime());
    run.seconds = row.real(1);
    run.reachedCatalogue = row.integer(2) != 0;
    run.recorded = static_cast<int>(row.integer(3));
    run.failedEpisode = static_cast<int>(row.integer(4));
    run.failedOther = static_cast<int>(row.integer(5));
    run.seriesUnread = static_cast<int>(row.integer(6));
    run.stopped = row.integer(7) != 0;
    if (!row.isNull(8)) run.error = row.text(8);
    if (!row.isNull(9)) run.diskFree = row.integer(9);
    if (!row.isNull(10)) run.diskFloor = row.integer(10);
    return run;
}

}  // namespace

void Library::noteRun(const RunRecord& run) {
    write([&](StatementCache& cache) {
        SqliteStatement insert(cache,
                               "INSERT INTO runs (started, seconds, reached_catalogue, recorded, failed_episode, "
                               "failed_other, series_unread, stopped, error, disk_free, disk_floor) VALUES (?1, ?2, "
                               "?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
        // A negative duration is stored as 0, and the flags are stored as 1 or 0 so that
        // lastGoodRun can test them with = 1 and = 0.
        insert.bind(1, libraryTimeText(run.started))
            .bind(2, run.seconds < 0 ? 0.0 : run.seconds)
            .bind(3, qint64{run.reachedCatalogue ? 1 : 0})
            .bind(4, qint64{run.recorded})
            .bind(5, qint64{run.failedEpisode})
            .bind(6, qint64{run.failedOther})
            .bind(7, qint64{run.seriesUnread})
            .bind(8, qint64{run.stopped ? 1 : 0})
            .bind(9, run.error, true)
            .bind(10, run.diskFree)
            .bind(11, run.diskFloor);
        insert.run();
    });
}

std::optional<RunRecord> Library::lastRun() {
    std::optional<RunRecord> found;
    read([&](StatementCache& cache) {
        // The rowid breaks ties between runs with the same start time, so the one inserted last
        // wins.
        const QByteArray sql = QByteArray(kRunColumns).append("ORDER BY started DESC, rowid DESC LIMIT 1");
        SqliteStatement select(cache, sql.constData());
        if (select.step()) found = runOf(select);
    });
    return found;
}

std::optional<RunRecord> Library::lastGoodRun() {
    // RunRecord::good, as SQL.
    std::optional<RunRecord> found;
    read([&](StatementCache& cache) {
        // The conditions must stay in step with RunRecord::good, or the status shown and the run
        // picked here would disagree.
        const QByteArray sql = QByteArray(kRunColumns)
                                   .append(
                                       "WHERE reached_catalogue = 1 AND error IS NULL AND failed_other = 0 "
                                       "AND series_unread = 0 AND stopped = 0 "
                                       "ORDER BY started DESC, rowid DESC LIMIT 1");
        SqliteStatement select(cache, sql.constData());
        if (select.step()) found = runOf(select);
    });
    return found;
}

std::optional<QDateTime> Library::firstRunStarted() {
    std::optional<QDateTime> found;
    read([&](StatementCache& cache) {
        // min() yields one row even when runs is empty, so with no runs the result rests on
        // libraryTimeOf of a NULL column.
        SqliteStatement select(cache, "SELECT min(started) FROM runs");
        if (select.step()) found = libraryTimeOf(select, 0);
    });
    return found;
}

// One transaction makes the stored keywords exactly the given ones. Duplicate keywords in
// `matched` are upserted twice but counted once in `given`.
void Library::noteKeywordMatches(const std::vector<std::pair<QString, bool>>& matched, const QDateTime& at) {
    const QString when = libraryTimeText(at);
    write([&](StatementCache& cache) {
        std::set<QString> given;
        for (const auto& [keyword, found] : matched) {
            given.insert(keyword);
            // On conflict only last_matched can change, so first_looked keeps the time the keyword
            // was first given. For example, given at 10:00 without a match and at 11:00 with one,
            // the row holds 10:00 and 11:00, and its silence counts from 11:00.
            SqliteStatement upsert(cache,
                                   "INSERT INTO keyword_matches (keyword, first_looked, last_matched) VALUES (?1, ?2, "
                                   "?3) ON CONFLICT (keyword) DO UPDATE SET last_matched = coalesce(?3, last_matched)");
            upsert.bind(1, keyword).bind(2, when).bind(3, found ? when : QString(), true);
            upsert.run();
        }
        // The ids to delete are collected before any DELETE runs, so no rows are removed from
        // keyword_matches while the SELECT is still stepping through it.
        std::vector<QString> gone;
        SqliteStatement select(cache, "SELECT keyword FROM keyword_matches");
        while (select.step())
            if (!given.count(select.text(0))) gone.push_back(select.text(0));
        for (const QString& keyword : gone) {
            SqliteStatement remove(cache, "DELETE FROM keyword_matches WHERE keyword = ?1");
            remove.bind(1, keyword);
            remove.run();
        }
    });
}

// A keyword's silence runs from its last match, or from its first look when it never matched. The
// list is sorted by keyword.
std::vector<KeywordSilence> Library::keywordSilences() {
    std::vector<KeywordSilence> out;
    read([&](StatementCache& cache) {
        SqliteStatement select(cache,
                               "SELECT keyword, coalesce(last_matched, first_looked) FROM keyword_matches "
                               "ORDER BY keyword");
        while (select.step()) out.push_back({select.text(0), libraryTimeOf(select, 1).value_or(QDateTime())});
    });
    return out;
}

// The alerts already told, sorted by kind and then subject.
std::vector<AlertKey> Library::alertsSent() {
    std::vector<AlertKey> out;
    read([&](StatementCache& cache) {
        SqliteStatement select(cache, "SELECT kind, subject FROM alerts_sent ORDER BY kind, subject");
        while (select.step()) out.push_back({select.text(0), select.text(1)});
    });
    return out;
}

// Building a set from `current` merges duplicate alerts before anything is written.
void Library::keepAlertsSent(const std::vector<AlertKey>& current, const QDateTime& at) {
    const std::set<AlertKey> now(current.begin(), current.end());
    const QString when = libraryTimeText(at);
    // Deletions come first, then insertions. INSERT OR IGNORE leaves an alert that is still
    // current with its first `sent` time. For example, an alert sent at 09:00 and current again at
    // 12:00 keeps 09:00, while one that was dropped and later returns gets the new time.
    write([&](StatementCache& cache) {
        std::vector<AlertKey> ended;
        SqliteStatement select(cache, "SELECT kind, subject FROM alerts_sent");
        while (select.step())
            if (!now.count({select.text(0), select.text(1)})) ended.push_back({select.text(0), select.text(1)});
        for (const AlertKey& key : ended) {
            SqliteStatement remove(cache, "DELETE FROM alerts_sent WHERE kind = ?1 AND subject = ?2");
            remove.bind(1, key.kind).bind(2, key.subject);
            remove.run();
        }
        for (const AlertKey& key : now) {
            SqliteStatement insert(cache,
                                   "INSERT OR IGNORE INTO alerts_sent (kind, subject, sent) VALUES (?1, ?2, ?3)");
            insert.bind(1, key.kind).bind(2, key.subject).bind(3, when);
            insert.run();
        }
    });
}

// Nothing is returned when `what` has never been looked at.
std::optional<QDateTime> Library::lastLook(const QString& what) {
    std::optional<QDateTime> found;
    read([&](StatementCache& cache) {
        SqliteStatement select(cache, "SELECT at FROM looks WHERE what = ?1");
        select.bind(1, what);
        if (select.step()) found = libraryTimeOf(select, 0);
    });
    return found;
}

// Each `what` has one row, and a later look replaces the earlier time.
void Library::noteLook(const QString& what, const QDateTime& at) {
    write([&](StatementCache& cache) {
        SqliteStatement upsert(cache,
                               "INSERT INTO looks (what, at) VALUES (?1, ?2) ON CONFLICT (what) DO UPDATE SET at = ?2");
        upsert.bind(1, what).bind(2, libraryTimeText(at));
        upsert.run();
    });
}

}  // namespace soramado
