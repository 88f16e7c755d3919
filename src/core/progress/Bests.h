// The player's best result of each level: the fewest moves, and the pushes of that solution.
// Kept in a small file of the game's own beside app.ini, one line a level: "LEVEL MOVES PUSHES".
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "board/Board.h"
#include "progress/LevelCodes.h"

namespace tw {

inline constexpr const char* kBestsFileName = "bests.txt";
inline constexpr std::size_t kMaxBestsBytes = 64 * 1024;

struct TBest {
  int Moves = 0;
  int Pushes = 0;
  bool operator==(const TBest&) const = default;
};

class TBests {
 public:
  // Lines that are not a level from 1 to 21 with counts are passed over: a damaged file gives
  // what can be read of it, never an error.
  static TBests Parse(std::string_view Text);
  std::string Format() const;

  const std::optional<TBest>& Of(int Level) const;
  // Keeps a result of at least one move when it has fewer moves, or as many moves and fewer
  // pushes; says whether.
  bool Record(int Level, TBest Result);
  bool operator==(const TBests&) const = default;

 private:
  std::array<std::optional<TBest>, kLevelCount + 1> FLevels{};  // 1..kLevelCount
};

// The result a win may keep as a best: the level's recording, replayed from the level's start
// by the rules, must win with its last byte, use no completion key, and count exactly the
// moves the game counted. Nothing otherwise (a replay that was watched, a blocked push).
std::optional<TBest> ProvenBest(const TBoard& Start, std::span<const std::uint8_t> Recording,
                                int Moves);

// The file beside the program; a missing, unreadable or damaged file gives what it can.
TBests ReadBestsFile(const std::string& Path);
// Replaces the file whole (a crash never leaves half of it); throws when it cannot.
void WriteBestsFile(const std::string& Path, const TBests& Bests);

}  // namespace tw
