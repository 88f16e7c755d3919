// The store in one SQLite file: one connection, used by one request at a time; write-ahead
// logging lets readers of other processes go on while it writes.
#include <sqlite3.h>

#include <chrono>
#include <limits>
#include <mutex>
#include <optional>
#include <type_traits>
#include <unordered_map>

#include "Store.h"

namespace tw::server {
namespace {

using TStatementCache = std::unordered_map<const char*, sqlite3_stmt*>;

// A statement for one use: prepared once per connection and kept in its cache, reset after use.
class TStatement {
 public:
  // Statements are cached by the address of their SQL text, not its content. A failed prepare
  // leaves the entry null, so the next use of that text tries again.
  TStatement(sqlite3* Db, TStatementCache& Cache, const char* Sql) : FDb(Db) {
    sqlite3_stmt*& cached = Cache[Sql];
    if (!cached &&
        sqlite3_prepare_v3(Db, Sql, -1, SQLITE_PREPARE_PERSISTENT, &cached, nullptr) != SQLITE_OK) {
      Raise();
    }
    FStmt = cached;
  }
  // Reset then clear, so the cached statement is finished and blank for its next user. An
  // unfinished statement would otherwise keep its read open past the end of the scope.
  ~TStatement() {
    sqlite3_reset(FStmt);
    sqlite3_clear_bindings(FStmt);
  }
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;

  TStatement& Bind(int I, std::int64_t V) {
    Check(sqlite3_bind_int64(FStmt, I, V));
    return *this;
  }
  TStatement& Bind(int I, const std::string& V) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the argument may die before Step runs.
    Check(sqlite3_bind_text(FStmt, I, V.data(), int(V.size()), SQLITE_TRANSIENT));
    return *this;
  }
  TStatement& Bind(int I, const std::vector<std::uint8_t>& V) {
    Check(sqlite3_bind_blob(FStmt, I, V.data(), int(V.size()), SQLITE_TRANSIENT));
    return *this;
  }
  // True while a row is there.
  bool Step() {
    const int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW) return true;
    // SQLITE_DONE ends the rows quietly; busy, constraint and any other failure throw with the
    // connection's message.
    if (rc != SQLITE_DONE) Raise();
    return false;
  }
  std::int64_t Int(int C) const { return sqlite3_column_int64(FStmt, C); }
  std::string Text(int C) const {
    // The text is fetched before its byte count, so the count measures the text form. A NULL
    // column reads as an empty string.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, C));
    return p ? std::string(p, std::size_t(sqlite3_column_bytes(FStmt, C))) : std::string();
  }
  std::vector<std::uint8_t> Blob(int C) const {
    // A NULL or zero-length blob gives a null pointer and so an empty vector.
    const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(FStmt, C));
    return p ? std::vector<std::uint8_t>(p, p + sqlite3_column_bytes(FStmt, C))
             : std::vector<std::uint8_t>();
  }

 private:
  void Check(int Rc) {
    if (Rc != SQLITE_OK) Raise();
  }
  [[noreturn]] void Raise() { throw EStoreError(std::string("SQLite: ") + sqlite3_errmsg(FDb)); }
  sqlite3* FDb;
  sqlite3_stmt* FStmt = nullptr;
};

class TSqliteStore final : public IStore {
 public:
  TSqliteStore(const std::string& Path, int KeepBest) : FKeepBest(KeepBest) {
    // FULLMUTEX serialises use of the connection inside SQLite as well. NOFOLLOW refuses a path
    // that is a symbolic link.
    const int rc = sqlite3_open_v2(
        Path.c_str(), &FDb,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW,
        nullptr);
    if (rc != SQLITE_OK) {
      // The open can fail yet still hand back a handle that carries the message and must be
      // closed. A null handle only comes from failing to allocate.
      const std::string why = FDb ? sqlite3_errmsg(FDb) : "out of memory";
      sqlite3_close(FDb);
      throw EStoreError("SQLite: cannot open " + Path + ": " + why);
    }
    // Waits up to 5 seconds for another process's lock before a statement fails as busy.
    sqlite3_busy_timeout(FDb, 5000);
    try {
      Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
    } catch (...) {  // a file that is no database: the constructor does not finish
      sqlite3_close(FDb);
      throw;
    }
  }
  ~TSqliteStore() override {
    // Every cached statement is finalized first; sqlite3_close would refuse to close while
    // statements are still open.
    for (const auto& [sql, statement] : FStatements) sqlite3_finalize(statement);
    sqlite3_close(FDb);
  }

  void Migrate() override {
    std::lock_guard lock(FMutex);
    // All pending migrations commit together. If one fails, the table and every migration of this
    // run roll back.
    InTransaction([&] {
      Exec(
          "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY,"
          " applied_at INTEGER NOT NULL)");
      const int current = Version();
      for (const TMigration& m : Migrations()) {
        // Only migrations above the recorded maximum run, in the order Migrations() gives, and
        // each gets its own row with a timestamp.
        if (m.Version <= current) continue;
        Exec(m.Sqlite);
        TStatement(FDb, FStatements, "INSERT INTO schema_migrations VALUES (?, ?)")
            .Bind(1, m.Version)
            .Bind(2, NowMs())
            .Step();
      }
    });
  }

  int SchemaVersion() override {
    std::lock_guard lock(FMutex);
    return Version();
  }

  void PutPending(const std::string& Token, const TPendingShare& S, std::int64_t Now) override {
    std::lock_guard lock(FMutex);
    // Promises nobody took are swept out now and then, not on every share.
    if (Now - FLastSweep >= kSweepEveryMs || Now < FLastSweep) {
      TStatement(FDb, FStatements, "DELETE FROM pending_shares WHERE expires_at < ?")
          .Bind(1, Now)
          .Step();
      FLastSweep = Now;
    }
    TStatement(FDb, FStatements,
               "INSERT INTO pending_shares (token, level, moves, nick, email, expires_at, map)"
               " VALUES (?, ?, ?, ?, ?, ?, ?)")
        .Bind(1, Token)
        .Bind(2, S.Level)
        .Bind(3, S.Moves)
        .Bind(4, S.Nick)
        .Bind(5, S.Email)
        .Bind(6, S.ExpiresAt)
        .Bind(7, S.Map)
        .Step();
  }

  TTake TakePending(const std::string& Token, std::int64_t Now, TPendingShare& S) override {
    std::lock_guard lock(FMutex);
    // The row is deleted even when it has expired, so a token works once at most.
    return Take(Token, Now, S);
  }

  TTake PeekPending(const std::string& Token, std::int64_t Now, TPendingShare& S) override {
    std::lock_guard lock(FMutex);
    return Pending(
        "SELECT level, moves, nick, email, expires_at, map FROM pending_shares WHERE token = ?",
        Token, Now, S);
  }

  TTake TakePendingAndStore(const std::string& Token, std::int64_t Now, TPendingShare& S,
                            const TDecide& Decide) override {
    std::lock_guard lock(FMutex);
    // Created before the transaction and destroyed after it, so its COMMIT runs with full sync.
    // The deleted promise and the stored result commit together. If Decide gives no result, the
    // promise is still used up; if Decide throws, it stays.
    const TDurable durable(*this);
    return InTransaction([&] {
      const TTake take = Take(Token, Now, S);
      if (take == TTake::Taken) {
        if (const std::optional<TResult> r = Decide(S)) Insert(*r);
      }
      return take;
    });
  }

  std::int64_t AddResult(const TResult& R) override {
    std::lock_guard lock(FMutex);
    const TDurable durable(*this);
    return Insert(R);
  }

  // While it lives, commits reach the disk before they return (the write-ahead log is synced
  // at each commit). Promises are written without it: one lost to a power cut asks the player
  // to share again, while a result the player was told is stored must stay. The caller holds
  // the lock.
  class TDurable {
   public:
    explicit TDurable(TSqliteStore& S) : FStore(S) { FStore.Exec("PRAGMA synchronous=FULL"); }
    ~TDurable() {
      // Not checked, as a destructor must not throw; at worst commits stay at full sync.
      sqlite3_exec(FStore.FDb, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    }
    TDurable(const TDurable&) = delete;
    TDurable& operator=(const TDurable&) = delete;

   private:
    TSqliteStore& FStore;
  };

  // Deletes the promise and gives what it held; the caller holds the lock.
  TTake Take(const std::string& Token, std::int64_t Now, TPendingShare& S) {
    return Pending(
        "DELETE FROM pending_shares WHERE token = ? RETURNING level, moves, nick, email, "
        "expires_at, map",
        Token, Now, S);
  }

  // A statement that gives a promise's row (level, moves, nick, email, expires_at, map), read;
  // the caller holds the lock.
  TTake Pending(const char* Sql, const std::string& Token, std::int64_t Now, TPendingShare& S) {
    TStatement row(FDb, FStatements, Sql);
    row.Bind(1, Token);
    // Unknown means no row for the token; Expired and Taken both fill S.
    if (!row.Step()) return TTake::Unknown;
    S = {int(row.Int(0)), int(row.Int(1)), row.Text(2), row.Text(3), row.Int(4), row.Text(5)};
    // Runs the statement to its end before the reset. Should more rows come, S keeps the first.
    while (row.Step()) {
    }
    // A promise expires only once Now is strictly past ExpiresAt.
    return S.ExpiresAt < Now ? TTake::Expired : TTake::Taken;
  }

  // Work committed as one transaction, or rolled back when it throws; the caller holds the lock.
  template <class TWork>
  std::invoke_result_t<TWork&> InTransaction(TWork&& Work) {
    // IMMEDIATE takes the write lock at BEGIN, where the busy timeout applies. A read inside Work
    // then cannot fail later when it has to turn into a write.
    Exec("BEGIN IMMEDIATE");
    try {
      if constexpr (std::is_void_v<std::invoke_result_t<TWork&>>) {
        Work();
        Exec("COMMIT");
      } else {
        auto result = Work();
        Exec("COMMIT");
        return result;
      }
    } catch (...) {
      // ROLLBACK's own result is ignored so that the original exception is what propagates.
      sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);  // the first failure is told
      throw;
    }
  }

  std::int64_t Insert(const TResult& R) {
    // An empty MapId marks a built-in level, the rows Best reads. A map's text is stored once;
    // later results leave the first text as it was.
    if (!R.MapId.empty()) {  // the level comes with its first result
      TStatement(FDb, FStatements,
                 "INSERT INTO maps (id, text, created_at) VALUES (?, ?, ?)"
                 " ON CONFLICT (id) DO NOTHING")
          .Bind(1, R.MapId)
          .Bind(2, R.Map)
          .Bind(3, R.CreatedAt)
          .Step();
    }
    TStatement add(FDb, FStatements,
                   "INSERT INTO results (level, moves, pushes, nick, email, created_at, recording,"
                   " map_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    add.Bind(1, R.Level)
        .Bind(2, R.Moves)
        .Bind(3, R.Pushes)
        .Bind(4, R.Nick)
        .Bind(5, R.Email)
        .Bind(6, R.CreatedAt)
        .Bind(7, R.Recording)
        .Bind(8, R.MapId)
        .Step();
    // Read right after the results insert, so it is the new row's id even if the trim then deletes
    // that row.
    const std::int64_t id = sqlite3_last_insert_rowid(FDb);
    if (FKeepBest > 0) {
      // Keeps this nick's FKeepBest best rows for the level and map, ranked as Best ranks them.
      // Example: with 3 kept and moves 10, 12 and 15 stored, a new 11 keeps 10, 11 and 12 and
      // deletes 15. A new 16 deletes itself.
      TStatement trim(FDb, FStatements,
                      "DELETE FROM results WHERE level = ?1 AND map_id = ?4 AND nick = ?2 AND id"
                      " NOT IN (SELECT id FROM results WHERE level = ?1 AND map_id = ?4"
                      " AND nick = ?2 ORDER BY moves, pushes, created_at, id LIMIT ?3)");
      trim.Bind(1, R.Level).Bind(2, R.Nick).Bind(3, FKeepBest).Bind(4, R.MapId).Step();
    }
    return id;
  }

  std::vector<TResult> Best(int Level, int Limit) override {
    std::lock_guard lock(FMutex);
    TStatement best(FDb, FStatements,
                    "SELECT id, level, moves, pushes, nick, email, created_at, recording, map_id"
                    " FROM results WHERE level = ? AND map_id = ''"
                    " ORDER BY moves, pushes, created_at, id LIMIT ?");
    best.Bind(1, Level).Bind(2, Limit);
    return Results(best);
  }

  std::vector<TResult> BestOfMap(const std::string& MapId, int Limit) override {
    std::lock_guard lock(FMutex);
    TStatement best(FDb, FStatements,
                    "SELECT id, level, moves, pushes, nick, email, created_at, recording, map_id"
                    " FROM results WHERE map_id = ?"
                    " ORDER BY moves, pushes, created_at, id LIMIT ?");
    best.Bind(1, MapId).Bind(2, Limit);
    return Results(best);
  }

  std::optional<std::string> MapText(const std::string& MapId) override {
    std::lock_guard lock(FMutex);
    TStatement map(FDb, FStatements, "SELECT text FROM maps WHERE id = ?");
    map.Bind(1, MapId);
    if (!map.Step()) return std::nullopt;
    std::string text = map.Text(0);
    while (map.Step()) {
    }
    return text;
  }

  std::vector<TMapPlays> MostPlayed(std::int64_t Since, int Limit) override {
    std::lock_guard lock(FMutex);
    TStatement most(FDb, FStatements,
                    "SELECT m.id, m.text, r.n FROM (SELECT map_id, count(*) AS n, max(id) AS last"
                    " FROM results WHERE created_at >= ? AND map_id <> '' GROUP BY map_id) r"
                    " JOIN maps m ON m.id = r.map_id ORDER BY r.n DESC, r.last DESC LIMIT ?");
    most.Bind(1, Since).Bind(2, Limit);
    std::vector<TMapPlays> out;
    while (most.Step()) out.push_back({most.Text(0), most.Text(1), most.Int(2)});
    return out;
  }

  // The rows of a statement over the columns id, level, moves, pushes, nick, email,
  // created_at, recording, map_id; the caller holds the lock.
  static std::vector<TResult> Results(TStatement& Rows) {
    std::vector<TResult> out;
    while (Rows.Step()) {
      out.push_back({Rows.Int(0), int(Rows.Int(1)), int(Rows.Int(2)), int(Rows.Int(3)),
                     Rows.Text(4), Rows.Text(5), Rows.Int(6), Rows.Blob(7), Rows.Text(8)});
    }
    return out;
  }

  std::int64_t CountResults() override {
    std::lock_guard lock(FMutex);
    TStatement count(FDb, FStatements, "SELECT count(*) FROM results");
    // count(*) always gives one row.
    count.Step();
    return count.Int(0);
  }

 private:
  static std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
  int Version() {
    TStatement exists(FDb, FStatements,
                      "SELECT count(*) FROM sqlite_master WHERE name = 'schema_migrations'");
    exists.Step();
    if (exists.Int(0) == 0) return 0;
    TStatement v(FDb, FStatements, "SELECT coalesce(max(version), 0) FROM schema_migrations");
    v.Step();
    return int(v.Int(0));
  }
  void Exec(const char* Sql) {
    char* error = nullptr;
    if (sqlite3_exec(FDb, Sql, nullptr, nullptr, &error) != SQLITE_OK) {
      // sqlite3_exec's own message is preferred; the connection's last error is the fallback.
      const std::string why = error ? error : sqlite3_errmsg(FDb);
      sqlite3_free(error);
      throw EStoreError("SQLite: " + why);
    }
  }

  sqlite3* FDb = nullptr;
  std::mutex FMutex;
  TStatementCache FStatements;
  int FKeepBest = 0;
  // Wall-clock milliseconds of the last sweep of expired promises.
  std::int64_t FLastSweep = -kSweepEveryMs;
};

}  // namespace

std::unique_ptr<IStore> OpenSqliteStore(const std::string& Path, int KeepBest) {
  return std::make_unique<TSqliteStore>(Path, KeepBest);
}

}  // namespace tw::server
