/*
 * Lists the schema's numbered migrations and picks the store backend from the database string.
 * Each step pairs two SQL scripts, the first in SQLite's dialect and the second in PostgreSQL's.
 * The two scripts differ only where the engines spell a type differently (INTEGER/BIGINT,
 * AUTOINCREMENT/BIGSERIAL, BLOB/BYTEA).
 */
#include "Store.h"

namespace tw::server {

const std::vector<TMigration>& Migrations() {
  // A function-local static: it is built once on the first call, with initialisation made
  // thread-safe by the language, and returned by reference for the program's life. Steps are
  // listed by number in ascending order, 1 to 4. Step 4 adds its columns with a NOT NULL DEFAULT
  // '', so rows written before it stay valid, with an empty map id.
  static const std::vector<TMigration> kMigrations = {
      {1,
       "CREATE TABLE pending_shares (token TEXT PRIMARY KEY, level INTEGER NOT NULL,"
       " moves INTEGER NOT NULL, nick TEXT NOT NULL, email TEXT NOT NULL,"
       " expires_at INTEGER NOT NULL);"
       "CREATE TABLE results (id INTEGER PRIMARY KEY AUTOINCREMENT, level INTEGER NOT NULL,"
       " moves INTEGER NOT NULL, pushes INTEGER NOT NULL, nick TEXT NOT NULL,"
       " email TEXT NOT NULL, created_at INTEGER NOT NULL, recording BLOB NOT NULL);",
       "CREATE TABLE pending_shares (token TEXT PRIMARY KEY, level INTEGER NOT NULL,"
       " moves INTEGER NOT NULL, nick TEXT NOT NULL, email TEXT NOT NULL,"
       " expires_at BIGINT NOT NULL);"
       "CREATE TABLE results (id BIGSERIAL PRIMARY KEY, level INTEGER NOT NULL,"
       " moves INTEGER NOT NULL, pushes INTEGER NOT NULL, nick TEXT NOT NULL,"
       " email TEXT NOT NULL, created_at BIGINT NOT NULL, recording BYTEA NOT NULL);"},
      {2,
       "CREATE INDEX results_best ON results (level, moves, pushes, created_at, id);"
       "CREATE INDEX pending_shares_expiry ON pending_shares (expires_at);",
       "CREATE INDEX results_best ON results (level, moves, pushes, created_at, id);"
       "CREATE INDEX pending_shares_expiry ON pending_shares (expires_at);"},
      // --keep-best trims one level and nick after each result.
      {3,
       "CREATE INDEX results_level_nick ON results (level, nick, moves, pushes, created_at, id);",
       "CREATE INDEX results_level_nick ON results (level, nick, moves, pushes, created_at, id);"},
      // Levels not the game's: shared as level 0 with their text, kept under their id.
      {4,
       "ALTER TABLE pending_shares ADD COLUMN map TEXT NOT NULL DEFAULT '';"
       "ALTER TABLE results ADD COLUMN map_id TEXT NOT NULL DEFAULT '';"
       "CREATE TABLE maps (id TEXT PRIMARY KEY, text TEXT NOT NULL, created_at INTEGER NOT NULL);"
       "CREATE INDEX results_map_best ON results (map_id, moves, pushes, created_at, id);"
       "CREATE INDEX results_map_nick ON results (map_id, nick, moves, pushes, created_at, id);"
       "CREATE INDEX results_created ON results (created_at, map_id);",
       "ALTER TABLE pending_shares ADD COLUMN map TEXT NOT NULL DEFAULT '';"
       "ALTER TABLE results ADD COLUMN map_id TEXT NOT NULL DEFAULT '';"
       "CREATE TABLE maps (id TEXT PRIMARY KEY, text TEXT NOT NULL, created_at BIGINT NOT NULL);"
       "CREATE INDEX results_map_best ON results (map_id, moves, pushes, created_at, id);"
       "CREATE INDEX results_map_nick ON results (map_id, nick, moves, pushes, created_at, id);"
       "CREATE INDEX results_created ON results (created_at, map_id);"},
  };
  return kMigrations;
}

std::unique_ptr<IStore> OpenStore(const std::string& Database, int Connections, int TimeoutSeconds,
                                  int KeepBest) {
  // Either of PostgreSQL's URI schemes selects it; rfind at position 0 is a prefix test. Any other
  // string is passed to SQLite as given.
  if (Database.rfind("postgresql://", 0) == 0 || Database.rfind("postgres://", 0) == 0) {
    // Connections and TimeoutSeconds reach only the PostgreSQL store; SQLite gets the database
    // string and KeepBest alone.
    return OpenPostgresStore(Database, Connections, TimeoutSeconds, KeepBest);
  }
  return OpenSqliteStore(Database, KeepBest);
}

}  // namespace tw::server
