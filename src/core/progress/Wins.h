// Every win of every level, the game's 21 and collection levels alike, kept small: per level the
// best by moves, the best by pushes and the last ten wins. A win made with hints is kept and
// marked, and is never a best. Kept in "wins.txt" beside bests.txt.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "play/Figures.h"
#include "services/Clock.h"

namespace tw {

inline constexpr const char* kWinsFileName = "wins.txt";
inline constexpr std::size_t kMaxWinsBytes = std::size_t(8) << 20;
inline constexpr std::size_t kLastWinsKept = 10;

struct TWin {
  TPathFigures Figures;
  std::string Date;  // YYYY-MM-DD
  bool Hints = false;
  bool operator==(const TWin&) const = default;
};

struct TLevelWins {
  std::optional<TWin> ByMoves;   // fewest moves, then fewest pushes
  std::optional<TWin> ByPushes;  // fewest pushes, then fewest moves
  std::vector<TWin> Last;        // the latest wins, oldest first
  bool operator==(const TLevelWins&) const = default;
};

// What a win did to the bests: which fell, and what they were before (nothing for a level's
// first best).
struct TFallenBests {
  bool Moves = false, Pushes = false;
  std::optional<int> WasMoves, WasPushes;
  bool Any() const { return Moves || Pushes; }
};

// The key of one of the game's 21 levels; a collection level's is its LevelKey.
std::string GameLevelKey(int Level);
// A win's date as the file keeps it: YYYY-MM-DD.
std::string WinDate(const TDateTime& Now);

class TWins {
 public:
  // Lines that are not a win are passed over: a damaged file gives what can be read of it.
  static TWins Parse(std::string_view Text);
  std::string Format() const;

  const TLevelWins* Of(const std::string& Key) const;
  TFallenBests Record(const std::string& Key, const TWin& Win);
  bool operator==(const TWins&) const = default;

 private:
  std::map<std::string, TLevelWins> FLevels;
};

// "New best: 59 moves (was 73)", "New best: 17 pushes (was 19)", or both joined by ", "; empty
// when no best fell (a level's first best falls from nothing).
std::string FallenBestsText(const TFallenBests& Fallen, const TPathFigures& Figures);
// A level's bests as lists show them: "best: 59 moves, 19 pushes", and when the fewest pushes
// came another way "; fewest pushes: 17 (63 moves)"; empty without a best.
std::string BestsText(const TLevelWins* Wins);

// The file; a missing, unreadable or damaged file gives what it can.
TWins ReadWinsFile(const std::string& Path);
// Replaces the file whole; throws when it cannot.
void WriteWinsFile(const std::string& Path, const TWins& Wins);

}  // namespace tw
