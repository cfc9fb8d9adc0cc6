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
    // 3: an episode is tried for as long as it is on offer, with a pause after failures of its
    // own; one that left the catalogue unrecorded is "missed", with every failed try kept to say
    // why. SQLite cannot change a CHECK in place, so the table is made anew, rows in order.
    // file_tags remembers the episode id read from each recording under the music folder.
    R"sql(
CREATE TABLE episodes_new (
  id TEXT PRIMARY KEY NOT NULL,
  series_title TEXT NOT NULL DEFAULT '',
  site_id TEXT NOT NULL DEFAULT '',
  corner_site_id TEXT NOT NULL DEFAULT '',
  episode_title TEXT NOT NULL DEFAULT '',
  air_date TEXT NOT NULL DEFAULT '',
  stream_url TEXT NOT NULL DEFAULT '',
  file TEXT,
  state TEXT NOT NULL DEFAULT 'pending'
    CHECK (state IN ('pending', 'recording', 'recorded', 'failed', 'skipped', 'missed')),
  attempts INTEGER NOT NULL DEFAULT 0 CHECK (attempts >= 0),
  last_error TEXT,
  first_seen TEXT NOT NULL,
  last_attempt TEXT,
  recorded_at TEXT,
  bytes INTEGER CHECK (bytes >= 0),
  seconds REAL CHECK (seconds >= 0),
  last_failure TEXT
);
INSERT INTO episodes_new (rowid, id, series_title, site_id, corner_site_id, episode_title, air_date, stream_url, file,
  state, attempts, last_error, first_seen, last_attempt, recorded_at, bytes, seconds, last_failure)
  SELECT rowid, id, series_title, site_id, corner_site_id, episode_title, air_date, stream_url, file, state, attempts,
    last_error, first_seen, last_attempt, recorded_at, bytes, seconds,
    CASE WHEN state = 'failed' THEN last_attempt END
  FROM episodes ORDER BY rowid;
CREATE TABLE tries (
  episode_id TEXT NOT NULL,
  at TEXT NOT NULL,
  reason TEXT NOT NULL,
  counted INTEGER NOT NULL CHECK (counted IN (0, 1))
);
INSERT INTO tries (episode_id, at, reason, counted)
  SELECT id, last_attempt, last_error, 1 FROM episodes
  WHERE state = 'failed' AND last_attempt IS NOT NULL AND last_error IS NOT NULL ORDER BY rowid;
DROP TABLE episodes;
ALTER TABLE episodes_new RENAME TO episodes;
CREATE INDEX episodes_by_state ON episodes (state);
CREATE INDEX tries_by_episode ON tries (episode_id);
CREATE TABLE file_tags (
  path TEXT PRIMARY KEY NOT NULL,
  size INTEGER NOT NULL,
  mtime_ns INTEGER NOT NULL,
  episode_id TEXT NOT NULL
);
)sql",
    // 4: how long the stream of a recorded episode was, and its broadcast slot, so that the
    // history can say when the on-demand version was cut shorter than the broadcast.
    R"sql(
ALTER TABLE episodes ADD COLUMN stream_seconds REAL CHECK (stream_seconds >= 0);
ALTER TABLE episodes ADD COLUMN slot_seconds REAL CHECK (slot_seconds > 0);
)sql",
    // 5: a recording whose file was deleted (by keeping, or by its user) stays as "removed", so
    // that it is not recorded again. How many episodes each subscription keeps. Rows are found
    // by series and title to tell a republished episode. file_tags rows with no episode id were
    // an old "no tag" marker; such files are now read again.
    R"sql(
CREATE TABLE episodes_new (
  id TEXT PRIMARY KEY NOT NULL,
  series_title TEXT NOT NULL DEFAULT '',
  site_id TEXT NOT NULL DEFAULT '',
  corner_site_id TEXT NOT NULL DEFAULT '',
  episode_title TEXT NOT NULL DEFAULT '',
  air_date TEXT NOT NULL DEFAULT '',
  stream_url TEXT NOT NULL DEFAULT '',
  file TEXT,
  state TEXT NOT NULL DEFAULT 'pending'
    CHECK (state IN ('pending', 'recording', 'recorded', 'failed', 'skipped', 'missed', 'removed')),
  attempts INTEGER NOT NULL DEFAULT 0 CHECK (attempts >= 0),
  last_error TEXT,
  first_seen TEXT NOT NULL,
  last_attempt TEXT,
  recorded_at TEXT,
  bytes INTEGER CHECK (bytes >= 0),
  seconds REAL CHECK (seconds >= 0),
  last_failure TEXT,
  stream_seconds REAL CHECK (stream_seconds >= 0),
  slot_seconds REAL CHECK (slot_seconds > 0),
  removed_at TEXT
);
INSERT INTO episodes_new (rowid, id, series_title, site_id, corner_site_id, episode_title, air_date, stream_url, file,
  state, attempts, last_error, first_seen, last_attempt, recorded_at, bytes, seconds, last_failure, stream_seconds,
  slot_seconds)
  SELECT rowid, id, series_title, site_id, corner_site_id, episode_title, air_date, stream_url, file, state, attempts,
    last_error, first_seen, last_attempt, recorded_at, bytes, seconds, last_failure, stream_seconds, slot_seconds
  FROM episodes ORDER BY rowid;
DROP TABLE episodes;
ALTER TABLE episodes_new RENAME TO episodes;
CREATE INDEX episodes_by_state ON episodes (state);
CREATE INDEX episodes_by_title ON episodes (site_id, corner_site_id, episode_title);
CREATE TABLE keeping (
  keyword TEXT PRIMARY KEY NOT NULL,
  newest INTEGER CHECK (newest >= 1),
  days INTEGER CHECK (days >= 1)
);
DELETE FROM file_tags WHERE episode_id = '';
)sql",
    // 6: one row per watch run, so that silence shows: when, how long, whether the catalogue was
    // reached, what was recorded and what failed by whose fault. alerts_sent holds what the
    // user was told, to tell each once until it ends; keyword_matches when each followed keyword
    // last matched a series. missed_at dates an episode's leaving for "missed since the last
    // look"; tries.gaps what a try's playlist listed and ffmpeg did not fetch.
    R"sql(
CREATE TABLE runs (
  started TEXT NOT NULL,
  seconds REAL NOT NULL CHECK (seconds >= 0),
  reached_catalogue INTEGER NOT NULL CHECK (reached_catalogue IN (0, 1)),
  recorded INTEGER NOT NULL DEFAULT 0 CHECK (recorded >= 0),
  failed_episode INTEGER NOT NULL DEFAULT 0 CHECK (failed_episode >= 0),
  failed_other INTEGER NOT NULL DEFAULT 0 CHECK (failed_other >= 0),
  series_unread INTEGER NOT NULL DEFAULT 0 CHECK (series_unread >= 0),
  stopped INTEGER NOT NULL DEFAULT 0 CHECK (stopped IN (0, 1)),
  error TEXT,
  disk_free INTEGER,
  disk_floor INTEGER
);
CREATE INDEX runs_by_start ON runs (started);
CREATE TABLE alerts_sent (
  kind TEXT NOT NULL,
  subject TEXT NOT NULL,
  sent TEXT NOT NULL,
  PRIMARY KEY (kind, subject)
);
CREATE TABLE keyword_matches (
  keyword TEXT PRIMARY KEY NOT NULL,
  first_looked TEXT NOT NULL,
  last_matched TEXT
);
CREATE TABLE looks (
  what TEXT PRIMARY KEY NOT NULL,
  at TEXT NOT NULL
);
ALTER TABLE episodes ADD COLUMN missed_at TEXT;
ALTER TABLE tries ADD COLUMN gaps TEXT;
)sql",
};

static_assert(kApplicationId == 1936683617, "the first step writes the id as a decimal");
static_assert(kSteps.size() == Library::kSchemaVersion, "one step per schema version");

}  // namespace

int newestVersion() { return static_cast<int>(kSteps.size()); }

void migrateFrom(sqlite3* db, int version) { execSql(db, kSteps.at(static_cast<std::size_t>(version))); }

}  // namespace soramado::schema
