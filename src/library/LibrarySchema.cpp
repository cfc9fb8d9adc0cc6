#include "library/LibrarySchema.h"

#include "library/Library.h"
#include "library/SqliteStatement.h"

#include <array>

namespace soramado::schema {
namespace {

// Steps are only ever appended: a file written by an older build runs the steps it lacks.
constexpr std::array kSteps = {
    // 1: one row per episode id with what the feeds said of it and what became of it.
    R"sql(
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
)sql",
    // 2: the size and length of a recording, for the history; rows found by state.
    R"sql(
ALTER TABLE episodes ADD COLUMN bytes INTEGER CHECK (bytes >= 0);
ALTER TABLE episodes ADD COLUMN seconds REAL CHECK (seconds >= 0);
CREATE INDEX episodes_by_state ON episodes (state);
)sql",
};

static_assert(kApplicationId == 1936683617, "the first step writes the id as a decimal");
static_assert(kSteps.size() == Library::kSchemaVersion, "one step per schema version");

}  // namespace

int newestVersion() { return static_cast<int>(kSteps.size()); }

void migrateFrom(sqlite3* db, int version) { execSql(db, kSteps.at(static_cast<std::size_t>(version))); }

}  // namespace soramado::schema
