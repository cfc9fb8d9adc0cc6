/*
 * Wraps the SQLite C API: checkSqlite turns failing result codes into SqliteFailure, and
 * SqliteStatement binds parameters, steps through rows and reads columns. A statement is either
 * prepared for one use and finalized, or borrowed from a StatementCache. The cache prepares each
 * SQL text once per connection and finalizes them all when it is destroyed, so it must outlive
 * every statement taken from it.
 */
#include "library/SqliteStatement.h"

#include <sqlite3.h>

namespace soramado {

SqliteFailure::SqliteFailure(int code, const QString& message)
    : std::runtime_error(message.toStdString()), code_(code) {}

void checkSqlite(sqlite3* db, int code) {
    // ROW and DONE are the normal results of sqlite3_step, so only other codes throw.
    if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) return;
    // The connection's message belongs to its last call, which may not be this one.
    const char* text =
        db != nullptr && sqlite3_extended_errcode(db) == code ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    throw SqliteFailure(code, QString::fromUtf8(text));
}

void execSql(sqlite3* db, const char* sql) { checkSqlite(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr)); }

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) : db_(db) {
    checkSqlite(db_, sqlite3_prepare_v2(db_, sql, -1, &statement_, nullptr));
}

SqliteStatement::SqliteStatement(StatementCache& cache, const char* sql)
    : db_(cache.db()), statement_(cache.get(sql)), cached_(true) {}

SqliteStatement::~SqliteStatement() {
    if (!cached_) {
        sqlite3_finalize(statement_);
        return;
    }
    // Resetting and clearing bindings leave the cached statement ready for its next borrower, with
    // every parameter NULL.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

StatementCache::~StatementCache() {
    for (const auto& [sql, statement] : statements_) sqlite3_finalize(statement);
}

sqlite3_stmt* StatementCache::get(const char* sql) {
    // Keyed by the SQL text itself, copied into a std::string, so two equal texts share one
    // prepared statement.
    auto found = statements_.find(sql);
    if (found != statements_.end()) return found->second;
    sqlite3_stmt* statement = nullptr;
    // PERSISTENT tells SQLite that the statement is kept and reused; a failed prepare throws
    // before anything is stored.
    checkSqlite(db_, sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr));
    statements_.emplace(sql, statement);
    return statement;
}

SqliteStatement& SqliteStatement::bind(int index, const QString& text, bool emptyIsNull) {
    if (emptyIsNull && text.isEmpty()) {
        checkSqlite(db_, sqlite3_bind_null(statement_, index));
        return *this;
    }
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is freed when this method returns.
    checkSqlite(
        db_, sqlite3_bind_text(statement_, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT));
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, qint64 value) {
    checkSqlite(db_, sqlite3_bind_int64(statement_, index, value));
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, double value) {
    checkSqlite(db_, sqlite3_bind_double(statement_, index, value));
    return *this;
}

// An empty optional binds NULL; a value goes through the plain overload.
SqliteStatement& SqliteStatement::bind(int index, std::optional<double> value) {
    if (value) return bind(index, *value);
    checkSqlite(db_, sqlite3_bind_null(statement_, index));
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::optional<qint64> value) {
    if (value) return bind(index, *value);
    checkSqlite(db_, sqlite3_bind_null(statement_, index));
    return *this;
}

// False means DONE; any error throws, so a caller's loop ends either way.
bool SqliteStatement::step() {
    const int code = sqlite3_step(statement_);
    checkSqlite(db_, code);
    return code == SQLITE_ROW;
}

// Any rows the statement returns are discarded.
void SqliteStatement::run() {
    while (step()) {
    }
}

bool SqliteStatement::isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

QString SqliteStatement::text(int column) const {
    // sqlite3_column_text is called before sqlite3_column_bytes so that the count is of the UTF-8
    // form; a NULL column reads as an empty string.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(statement_, column));
}

// A NULL column reads as 0 here and in real(); isNull tells the two apart.
qint64 SqliteStatement::integer(int column) const { return sqlite3_column_int64(statement_, column); }

double SqliteStatement::real(int column) const { return sqlite3_column_double(statement_, column); }

}  // namespace soramado
