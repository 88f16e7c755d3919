// Where the service keeps what it promised and what it accepted. One interface, two databases:
// SQLite in one file for one server, PostgreSQL for several servers sharing one database.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tw::server {

// A share accepted by the first step and waiting for its recording.
struct TPendingShare {
  int Level = 0;
  int Moves = 0;
  std::string Nick;
  std::string Email;
  std::int64_t ExpiresAt = 0;  // milliseconds since 1970
  std::string Map = {};        // a level not the game's (level 0): its canonical text
  bool operator==(const TPendingShare&) const = default;
};

struct TResult {
  std::int64_t Id = 0;
  int Level = 0;
  int Moves = 0;
  int Pushes = 0;
  std::string Nick;
  std::string Email;           // kept, never shown
  std::int64_t CreatedAt = 0;  // milliseconds since 1970
  std::vector<std::uint8_t> Recording;
  // A level not the game's (level 0): its id, and its canonical text, kept with its first result.
  std::string MapId = {};
  std::string Map = {};
};

// A level not the game's, with how many results it got since a time.
struct TMapPlays {
  std::string Id;
  std::string Map;
  std::int64_t Results = 0;
  bool operator==(const TMapPlays&) const = default;
};

enum class TTake { Taken, Unknown, Expired };

// How often promises that expired are swept out of the database.
inline constexpr std::int64_t kSweepEveryMs = 60 * 1000;

class EStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class IStore {
 public:
  virtual ~IStore() = default;
  // Brings the schema to the newest version; safe when several servers start at once.
  virtual void Migrate() = 0;
  virtual int SchemaVersion() = 0;
  // Keeps a promise under its token; now and then drops promises that expired before Now.
  virtual void PutPending(const std::string& Token, const TPendingShare& Share,
                          std::int64_t Now) = 0;
  // Takes a promise once: whichever server asks first gets it, every later ask finds nothing.
  virtual TTake TakePending(const std::string& Token, std::int64_t Now, TPendingShare& Share) = 0;
  // What a promise holds, leaving it in place (Taken here means: there, and in time).
  virtual TTake PeekPending(const std::string& Token, std::int64_t Now, TPendingShare& Share) = 0;
  virtual std::int64_t AddResult(const TResult& Result) = 0;
  // Takes the promise under Token and stores the result Decide makes of it (none for a
  // refusal) in one transaction: if storing fails, this throws EStoreError and the promise is
  // still there, to be used again until it expires. Decide runs only for a promise in time,
  // inside the transaction: it should be quick (judge before, on what PeekPending gave). A
  // stored result is durable when this returns, power loss included.
  using TDecide = std::function<std::optional<TResult>(const TPendingShare&)>;
  virtual TTake TakePendingAndStore(const std::string& Token, std::int64_t Now,
                                    TPendingShare& Share, const TDecide& Decide) = 0;
  // Fewest moves, then fewest pushes, then earliest.
  virtual std::vector<TResult> Best(int Level, int Limit) = 0;
  // The same for a level not the game's, by its id.
  virtual std::vector<TResult> BestOfMap(const std::string& MapId, int Limit) = 0;
  // The canonical text of a level stored under an id; nothing when no result has it.
  virtual std::optional<std::string> MapText(const std::string& MapId) = 0;
  // The levels not the game's with the most results since Since, most first, then newest.
  virtual std::vector<TMapPlays> MostPlayed(std::int64_t Since, int Limit) = 0;
  virtual std::int64_t CountResults() = 0;
};

// "postgresql://…" or "postgres://…" opens PostgreSQL; anything else is a SQLite file.
// A PostgreSQL statement or connection that takes longer than TimeoutSeconds fails. With
// KeepBest above 0, storing a result keeps only the best KeepBest of its level and nick.
std::unique_ptr<IStore> OpenStore(const std::string& Database, int Connections,
                                  int TimeoutSeconds = 5, int KeepBest = 0);
std::unique_ptr<IStore> OpenSqliteStore(const std::string& Path, int KeepBest = 0);
std::unique_ptr<IStore> OpenPostgresStore(const std::string& Uri, int Connections,
                                          int TimeoutSeconds = 5, int KeepBest = 0);

// The numbered schema changes, in order, in each database's dialect.
struct TMigration {
  int Version;
  const char* Sqlite;
  const char* Postgres;
};
const std::vector<TMigration>& Migrations();

}  // namespace tw::server
