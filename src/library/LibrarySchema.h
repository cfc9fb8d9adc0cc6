#pragma once

struct sqlite3;

namespace soramado::schema {

// "sora", in the file header's application id, so that another program's database is told
// apart from a library.
inline constexpr int kApplicationId = 0x736f7261;

// The number of steps from an empty file to the newest schema; step n leads from version n
// to version n + 1.
int newestVersion();

// Runs one step. The caller holds a write transaction and sets user_version.
void migrateFrom(sqlite3* db, int version);

}  // namespace soramado::schema
