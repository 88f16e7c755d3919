// Storing one result with --keep-best on a large table, with the (level, nick) index and
// without it: the trim after each insert finds the level and nick's results by the index.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Store.h"

using namespace tw::server;

namespace {

// A database of Rows results over 21 levels and 10,000 nicks, written in one transaction.
std::string MakeDatabase(int Rows) {
  // The process id in the name keeps concurrent runs from sharing one database file.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("tw-bench-store-" + std::to_string(getpid()) + ".db"))
                               .string();
  // A file left from an earlier run is removed, so Migrate creates a fresh schema.
  std::filesystem::remove(path);
  OpenSqliteStore(path)->Migrate();
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  // All rows go in one transaction, committed once at the end rather than row by row.
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* add = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO results (level, moves, pushes, nick, email, created_at,"
                     " recording) VALUES (?, ?, ?, ?, '', ?, x'01')",
                     -1, &add, nullptr);
  // The columns cycle independently. For example, i = 25 gives level 5, moves 125, pushes 25,
  // nick25 and created_at 25.
  for (int i = 0; i < Rows; ++i) {
    sqlite3_bind_int(add, 1, 1 + i % 21);
    sqlite3_bind_int(add, 2, 100 + i % 977);
    sqlite3_bind_int(add, 3, 10 + i % 31);
    const std::string nick = "nick" + std::to_string(i % 10000);
    sqlite3_bind_text(add, 4, nick.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(add, 5, i);
    sqlite3_step(add);
    // Resetting lets the one prepared statement be stepped again with the next row's bindings.
    sqlite3_reset(add);
  }
  sqlite3_finalize(add);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return path;
}

void KeepBestOnALargeTable(benchmark::State& State) {
  const std::string path = MakeDatabase(int(State.range(0)));
  // A second argument of 0 drops the (level, nick) index, so that variant's trims run without it.
  if (State.range(1) == 0) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "DROP INDEX results_level_nick", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  {
    const auto store = OpenSqliteStore(path, 3);
    int i = 0;
    for (auto _ : State) {
      TResult r{0, 1 + i % 21, 50 + i % 7, 9, "nick" + std::to_string(i % 10000), "", i, {1}};
      benchmark::DoNotOptimize(store->AddResult(r));
      ++i;
    }
  }
  State.SetLabel(State.range(1) ? "with the index" : "without the index");
  // Besides the database, the -wal and -shm files SQLite keeps beside it in WAL mode are removed.
  std::filesystem::remove(path);
  std::filesystem::remove(path + "-wal");
  std::filesystem::remove(path + "-shm");
}
// Both variants run on 875,000 rows, with a fixed 50 inserts each.
BENCHMARK(KeepBestOnALargeTable)
    ->Args({875000, 1})
    ->Args({875000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
