#pragma once

#include <QString>

#include <stdexcept>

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

// One prepared statement, finalized on destruction. Parameters are numbered from 1,
// columns from 0.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const char* sql);
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    ~SqliteStatement();

    // An empty text is stored as NULL when `emptyIsNull`.
    SqliteStatement& bind(int index, const QString& text, bool emptyIsNull = false);
    SqliteStatement& bind(int index, qint64 value);
    SqliteStatement& bind(int index, double value);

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
};

}  // namespace soramado
