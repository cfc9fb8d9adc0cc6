#pragma once

#include <QString>

#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace soramado {

// An SQLite call that failed: the extended result code and SQLite's own text. The library
// turns it into a LibraryError that names the file.
class SqliteFailure : public std::runtime_error {
public:
    SqliteFailure(int code, const QString& message);
    int code() const noexcept { return code_; }
    int primaryCode() const noexcept { return code_ & 0xff; }

private:
    int code_;
};

// Throws SqliteFailure for a result code that is neither OK, ROW nor DONE.
void checkSqlite(sqlite3* db, int code);

// Runs statements that return no rows.
void execSql(sqlite3* db, const char* sql);

// Statements prepared once per connection and used again: preparing costs more than running
// the small queries a watch run makes once per episode.
class StatementCache {
public:
    explicit StatementCache(sqlite3* db) : db_(db) {}
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;
    ~StatementCache();

    sqlite3* db() const { return db_; }
    sqlite3_stmt* get(const char* sql);

private:
    sqlite3* db_;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

// One prepared statement. Parameters are numbered from 1, columns from 0.
class SqliteStatement {
public:
    // Prepared here, finalized on destruction.
    SqliteStatement(sqlite3* db, const char* sql);
    // Taken from the cache, reset and given back on destruction.
    SqliteStatement(StatementCache& cache, const char* sql);
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    ~SqliteStatement();

    // An empty text is stored as NULL when `emptyIsNull`.
    SqliteStatement& bind(int index, const QString& text, bool emptyIsNull = false);
    SqliteStatement& bind(int index, qint64 value);
    SqliteStatement& bind(int index, double value);
    // NULL when empty.
    SqliteStatement& bind(int index, std::optional<double> value);
    SqliteStatement& bind(int index, std::optional<qint64> value);

    // True while there is a row to read.
    bool step();
    // Steps to the end; for statements that change rows.
    void run();

    bool isNull(int column) const;
    QString text(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
    bool cached_ = false;
};

}  // namespace soramado
