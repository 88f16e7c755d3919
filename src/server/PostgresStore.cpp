// The store in PostgreSQL: a small pool of connections, one per request at a time. Several
// servers may share the database: the promise of one is taken by whichever serves the upload,
// and a promise is taken once because taking it deletes it.
#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

#include "Store.h"

namespace tw::server {
namespace {

struct TResultDeleter {
  void operator()(PGresult* R) const { PQclear(R); }
};
using TPgResult = std::unique_ptr<PGresult, TResultDeleter>;

// Parameters as text, except byte strings, which go as binary.
class TParams {
 public:
  TParams& Add(std::int64_t V) { return AddText(std::to_string(V)); }
  TParams& Add(const std::string& V) { return AddText(V); }
  TParams& Add(const std::vector<std::uint8_t>& V) {
    FValues.emplace_back(V.begin(), V.end());
    FFormats.push_back(1);
    return *this;
  }
  int Count() const { return int(FValues.size()); }
  std::vector<const char*> Pointers() const {
    std::vector<const char*> p;
    for (const auto& v : FValues) p.push_back(v.data());
    return p;
  }
  std::vector<int> Lengths() const {
    std::vector<int> l;
    for (const auto& v : FValues) l.push_back(int(v.size()));
    return l;
  }
  const int* Formats() const { return FFormats.data(); }

 private:
  TParams& AddText(const std::string& V) {
    FValues.push_back(V);
    FFormats.push_back(0);
    return *this;
  }
  std::vector<std::string> FValues;
  std::vector<int> FFormats;
};

class TPostgresStore final : public IStore {
 public:
  TPostgresStore(const std::string& Uri, int Connections, int TimeoutSeconds, int KeepBest)
      : FTimeoutMs(std::max(1, TimeoutSeconds) * 1000), FKeepBest(KeepBest) {
    // Connecting waits no longer than a statement may; a URI that sets its own time-out wins.
    std::string uri = Uri;
    if (uri.find("connect_timeout=") == std::string::npos) {
      // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on a chain of +.
      uri.append(uri.find('?') == std::string::npos ? "?" : "&").append("connect_timeout=");
      uri.append(std::to_string(std::max(1, TimeoutSeconds)));
    }
    for (int i = 0; i < std::max(1, Connections); ++i) {
      PGconn* c = PQconnectdb(uri.c_str());
      if (PQstatus(c) != CONNECTION_OK) {
        const std::string why = PQerrorMessage(c);
        PQfinish(c);
        Close();
        throw EStoreError("PostgreSQL: cannot connect: " + why);
      }
      // The server's notices ("already exists, skipping" at every start) are not ours to print.
      PQsetNoticeProcessor(
          c, [](void*, const char*) {}, nullptr);
      FIdle.push_back(c);
    }
    FAll = FIdle;
  }
  ~TPostgresStore() override { Close(); }

  void Migrate() override {
    TLease c(*this);
    Exec(c, "BEGIN");
    try {
      // One server migrates at a time; the others wait here and then find nothing to do.
      Exec(c, "SELECT pg_advisory_xact_lock(8480)");
      Exec(c,
           "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY,"
           " applied_at BIGINT NOT NULL)");
      const int current = Version(c);
      for (const TMigration& m : Migrations()) {
        if (m.Version <= current) continue;
        Exec(c, m.Postgres);
        Query(c, "INSERT INTO schema_migrations VALUES ($1, $2)",
              TParams().Add(m.Version).Add(NowMs()));
      }
      Exec(c, "COMMIT");
    } catch (...) {
      RollBack(c);
      throw;
    }
  }

  int SchemaVersion() override {
    return WithRetry([&](PGconn* c) { return Version(c); });
  }

  void PutPending(const std::string& Token, const TPendingShare& S, std::int64_t Now) override {
    return WithRetry([&](PGconn* c) {
      // Promises nobody took are swept out now and then, not on every share.
      std::int64_t last = FLastSweep.load();
      if ((Now - last >= kSweepEveryMs || Now < last) &&
          FLastSweep.compare_exchange_strong(last, Now)) {
        Query(c, "DELETE FROM pending_shares WHERE expires_at < $1", TParams().Add(Now));
      }
      Query(c,
            "INSERT INTO pending_shares (token, level, moves, nick, email, expires_at, map)"
            " VALUES ($1, $2, $3, $4, $5, $6, $7)",
            TParams()
                .Add(Token)
                .Add(S.Level)
                .Add(S.Moves)
                .Add(S.Nick)
                .Add(S.Email)
                .Add(S.ExpiresAt)
                .Add(S.Map));
    });
  }

  TTake PeekPending(const std::string& Token, std::int64_t Now, TPendingShare& S) override {
    return Pending(
        "SELECT level, moves, nick, email, expires_at, map FROM pending_shares WHERE token = $1",
        Token, Now, S);
  }

  TTake TakePending(const std::string& Token, std::int64_t Now, TPendingShare& S) override {
    return Pending(
        "DELETE FROM pending_shares WHERE token = $1"
        " RETURNING level, moves, nick, email, expires_at, map",
        Token, Now, S);
  }

  // A statement that gives a promise's row (level, moves, nick, email, expires_at, map), read.
  TTake Pending(const char* Sql, const std::string& Token, std::int64_t Now, TPendingShare& S) {
    return WithRetry([&](PGconn* c) {
      const TPgResult r = Query(c, Sql, TParams().Add(Token));
      if (PQntuples(r.get()) == 0) return TTake::Unknown;
      S = PendingOf(r);
      return S.ExpiresAt < Now ? TTake::Expired : TTake::Taken;
    });
  }

  TTake TakePendingAndStore(const std::string& Token, std::int64_t Now, TPendingShare& S,
                            const TDecide& Decide) override {
    return WithRetry([&](PGconn* c) {
      const TPgResult r = Query(c,
                                "SELECT level, moves, nick, email, expires_at, map"
                                " FROM pending_shares WHERE token = $1",
                                TParams().Add(Token));
      if (PQntuples(r.get()) == 0) return TTake::Unknown;
      S = PendingOf(r);
      const std::optional<TResult> result = S.ExpiresAt < Now ? std::nullopt : Decide(S);
      if (!result) {  // expired or refused: the promise is used up, nothing stored
        const TPgResult gone = Query(c, "DELETE FROM pending_shares WHERE token = $1 RETURNING 1",
                                     TParams().Add(Token));
        if (PQntuples(gone.get()) == 0) return TTake::Unknown;
        return S.ExpiresAt < Now ? TTake::Expired : TTake::Taken;
      }
      const TPgResult stored =
          Query(c,
                "WITH taken AS (DELETE FROM pending_shares WHERE token = $1 RETURNING token),"
                " level AS (INSERT INTO maps (id, text, created_at) SELECT $9::text, $10::text,"
                " $7::bigint FROM taken WHERE $9::text <> '' ON CONFLICT (id) DO NOTHING)"
                " INSERT INTO results (level, moves, pushes, nick, email, created_at, recording,"
                " map_id) SELECT $2, $3, $4, $5, $6, $7, $8, $9 FROM taken RETURNING id",
                ResultParams(TParams().Add(Token), *result));
      if (PQntuples(stored.get()) == 0) return TTake::Unknown;
      Trim(c, *result);
      return TTake::Taken;
    });
  }

  std::int64_t AddResult(const TResult& R) override {
    return WithRetry([&](PGconn* c) { return Insert(c, R); });
  }

  std::int64_t Insert(PGconn* C, const TResult& R) {
    const TPgResult r =
        Query(C,
              "WITH level AS (INSERT INTO maps (id, text, created_at) SELECT $8::text, $9::text,"
              " $6::bigint WHERE $8::text <> '' ON CONFLICT (id) DO NOTHING)"
              " INSERT INTO results (level, moves, pushes, nick, email, created_at, recording,"
              " map_id) VALUES ($1, $2, $3, $4, $5, $6, $7, $8) RETURNING id",
              ResultParams(TParams(), R));
    Trim(C, R);
    return Int(r, 0, 0);
  }

  // With --keep-best: only the best of the result's level and nick stay.
  void Trim(PGconn* C, const TResult& R) {
    if (FKeepBest <= 0) return;
    Query(C,
          "DELETE FROM results WHERE level = $1 AND map_id = $4 AND nick = $2 AND id NOT IN"
          " (SELECT id FROM results WHERE level = $1 AND map_id = $4 AND nick = $2"
          " ORDER BY moves, pushes, created_at, id LIMIT $3)",
          TParams().Add(R.Level).Add(R.Nick).Add(FKeepBest).Add(R.MapId));
  }

  std::vector<TResult> Best(int Level, int Limit) override {
    return WithRetry([&](PGconn* c) {
      return Results(Query(c,
                           "SELECT id, level, moves, pushes, nick, email, created_at,"
                           " encode(recording, 'hex'), map_id FROM results"
                           " WHERE level = $1 AND map_id = ''"
                           " ORDER BY moves, pushes, created_at, id LIMIT $2",
                           TParams().Add(Level).Add(Limit)));
    });
  }

  std::vector<TResult> BestOfMap(const std::string& MapId, int Limit) override {
    return WithRetry([&](PGconn* c) {
      return Results(Query(c,
                           "SELECT id, level, moves, pushes, nick, email, created_at,"
                           " encode(recording, 'hex'), map_id FROM results WHERE map_id = $1"
                           " ORDER BY moves, pushes, created_at, id LIMIT $2",
                           TParams().Add(MapId).Add(Limit)));
    });
  }

  std::optional<std::string> MapText(const std::string& MapId) override {
    return WithRetry([&](PGconn* c) -> std::optional<std::string> {
      const TPgResult r = Query(c, "SELECT text FROM maps WHERE id = $1", TParams().Add(MapId));
      if (PQntuples(r.get()) == 0) return std::nullopt;
      return Text(r, 0, 0);
    });
  }

  std::vector<TMapPlays> MostPlayed(std::int64_t Since, int Limit) override {
    return WithRetry([&](PGconn* c) {
      const TPgResult r =
          Query(c,
                "SELECT m.id, m.text, r.n FROM (SELECT map_id, count(*) AS n, max(id) AS last"
                " FROM results WHERE created_at >= $1 AND map_id <> '' GROUP BY map_id) r"
                " JOIN maps m ON m.id = r.map_id ORDER BY r.n DESC, r.last DESC LIMIT $2",
                TParams().Add(Since).Add(Limit));
      std::vector<TMapPlays> out;
      for (int i = 0; i < PQntuples(r.get()); ++i) {
        out.push_back({Text(r, i, 0), Text(r, i, 1), Int(r, i, 2)});
      }
      return out;
    });
  }

  // The rows of a query over the columns id, level, moves, pushes, nick, email, created_at,
  // the recording in hex, map_id.
  static std::vector<TResult> Results(const TPgResult& R) {
    std::vector<TResult> out;
    for (int i = 0; i < PQntuples(R.get()); ++i) {
      out.push_back({Int(R, i, 0), int(Int(R, i, 1)), int(Int(R, i, 2)), int(Int(R, i, 3)),
                     Text(R, i, 4), Text(R, i, 5), Int(R, i, 6), FromHex(Text(R, i, 7)),
                     Text(R, i, 8)});
    }
    return out;
  }

  std::int64_t CountResults() override {
    return WithRetry(
        [&](PGconn* c) { return Int(Query(c, "SELECT count(*) FROM results", TParams()), 0, 0); });
  }

 private:
  // A connection of the pool for one call.
  class TLease {
   public:
    explicit TLease(TPostgresStore& S) : FStore(S) {
      std::unique_lock lock(S.FMutex);
      S.FFree.wait(lock, [&] { return !S.FIdle.empty(); });
      FConn = S.FIdle.back();
      S.FIdle.pop_back();
      const bool broken = S.FBroken.erase(FConn) > 0;
      lock.unlock();
      // A connection the server dropped (a restart) or that stopped answering is opened again
      // before use (within the connect time-out).
      if (broken || PQstatus(FConn) != CONNECTION_OK) PQreset(FConn);
    }
    // Whether the last failure lost the connection (then the work may be tried once more).
    bool Lost() const {
      const std::lock_guard lock(FStore.FMutex);
      const auto it = FStore.FBroken.find(FConn);
      return it != FStore.FBroken.end() && it->second;
    }
    ~TLease() {
      {
        std::lock_guard lock(FStore.FMutex);
        FStore.FIdle.push_back(FConn);
      }
      FStore.FFree.notify_one();
    }
    TLease(const TLease&) = delete;
    TLease& operator=(const TLease&) = delete;
    operator PGconn*() const { return FConn; }

   private:
    TPostgresStore& FStore;
    PGconn* FConn;
  };

  static std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
  void Exec(PGconn* C, const char* Sql) { Run(C, Sql, nullptr); }
  TPgResult Query(PGconn* C, const char* Sql, const TParams& P) { return Run(C, Sql, &P); }

  // Sends a statement (or several, without parameters) and waits for every answer until the
  // deadline. A connection that was lost, or that did not answer in time, is marked to be
  // opened again before its next use.
  TPgResult Run(PGconn* C, const char* Sql, const TParams* P) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(FTimeoutMs);
    int sent = 0;
    if (P) {
      const auto values = P->Pointers();
      const auto lengths = P->Lengths();
      sent = PQsendQueryParams(C, Sql, P->Count(), nullptr, values.data(), lengths.data(),
                               P->Formats(), 0);
    } else {
      sent = PQsendQuery(C, Sql);
    }
    if (!sent) throw Lost(C, PQerrorMessage(C));
    TPgResult last;
    std::string error;
    for (;;) {
      while (PQisBusy(C)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{PQsocket(C), POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, int(left.count())) == 0) {
          // Not tried again: the statement may still be carried out once the server resumes.
          throw Lost(C, "no answer within " + std::to_string(FTimeoutMs / 1000) + " s", false);
        }
        if (!PQconsumeInput(C)) throw Lost(C, PQerrorMessage(C));
      }
      PGresult* r = PQgetResult(C);
      if (!r) break;
      last.reset(r);
      const ExecStatusType s = PQresultStatus(r);
      if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK && error.empty()) {
        error = PQresultErrorMessage(r);
      }
    }
    if (PQstatus(C) == CONNECTION_BAD) throw Lost(C, error.empty() ? PQerrorMessage(C) : error);
    if (!error.empty()) throw EStoreError("PostgreSQL: " + error);
    return last;
  }
  // After a failure inside a transaction; a lost connection is opened again instead.
  void RollBack(PGconn* C) {
    {
      const std::lock_guard lock(FMutex);
      if (FBroken.count(C) > 0) return;
    }
    try {
      Exec(C, "ROLLBACK");
    } catch (const EStoreError&) {  // the first failure is the one to tell
    }
  }
  // Runs Work on a pooled connection; when the connection turns out lost (a database restart
  // closes every pooled one), once more on an opened one. Each piece of work here may run twice:
  // what it changes commits at most once (a taken promise is gone, a promise's token is unique).
  template <class TWork>
  std::invoke_result_t<TWork&, PGconn*> WithRetry(TWork&& Work) {
    {
      TLease c(*this);
      try {
        return Work(static_cast<PGconn*>(c));
      } catch (const EStoreError&) {
        if (!c.Lost()) throw;
      }
    }
    TLease c(*this);
    return Work(static_cast<PGconn*>(c));
  }
  // Marks the connection to be opened again; Retry: the work it was doing never reached the
  // server's commit (the connection was found closed), so it may be done once more.
  EStoreError Lost(PGconn* C, const std::string& Why, bool Retry = true) {
    {
      const std::lock_guard lock(FMutex);
      FBroken[C] = Retry;
    }
    return EStoreError("PostgreSQL: " + Why);
  }
  // A promise as the pending_shares columns level, moves, nick, email, expires_at, map give it.
  static TPendingShare PendingOf(const TPgResult& R) {
    return {int(Int(R, 0, 0)), int(Int(R, 0, 1)), Text(R, 0, 2),
            Text(R, 0, 3),     Int(R, 0, 4),      Text(R, 0, 5)};
  }
  // A result's columns, in the order the results table is written, after what P holds.
  static TParams ResultParams(TParams P, const TResult& R) {
    return P.Add(R.Level)
        .Add(R.Moves)
        .Add(R.Pushes)
        .Add(R.Nick)
        .Add(R.Email)
        .Add(R.CreatedAt)
        .Add(R.Recording)
        .Add(R.MapId)
        .Add(R.Map);
  }
  static std::int64_t Int(const TPgResult& R, int Row, int Col) {
    return std::stoll(PQgetvalue(R.get(), Row, Col));
  }
  static std::string Text(const TPgResult& R, int Row, int Col) {
    return std::string(PQgetvalue(R.get(), Row, Col), std::size_t(PQgetlength(R.get(), Row, Col)));
  }
  static std::vector<std::uint8_t> FromHex(const std::string& Hex) {
    auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < Hex.size(); i += 2) {
      out.push_back(std::uint8_t(nibble(Hex[i]) * 16 + nibble(Hex[i + 1])));
    }
    return out;
  }
  int Version(PGconn* C) {
    const TPgResult exists =
        Query(C, "SELECT to_regclass('schema_migrations') IS NOT NULL", TParams());
    if (PQgetvalue(exists.get(), 0, 0)[0] != 't') return 0;
    return int(
        Int(Query(C, "SELECT coalesce(max(version), 0) FROM schema_migrations", TParams()), 0, 0));
  }
  void Close() {
    for (PGconn* c : FAll) PQfinish(c);
    for (PGconn* c : FIdle) {
      if (std::find(FAll.begin(), FAll.end(), c) == FAll.end()) PQfinish(c);
    }
    FAll.clear();
    FIdle.clear();
  }

  int FTimeoutMs;
  int FKeepBest;
  std::mutex FMutex;                // guards the lists that follow
  std::map<PGconn*, bool> FBroken;  // to be opened again; whether its work may be retried
  std::atomic<std::int64_t> FLastSweep{-kSweepEveryMs};
  std::condition_variable FFree;
  std::vector<PGconn*> FIdle;
  std::vector<PGconn*> FAll;
};

}  // namespace

std::unique_ptr<IStore> OpenPostgresStore(const std::string& Uri, int Connections,
                                          int TimeoutSeconds, int KeepBest) {
  return std::make_unique<TPostgresStore>(Uri, Connections, TimeoutSeconds, KeepBest);
}

}  // namespace tw::server
