// Where the player stands in the game: the current level, the levels unlocked this run, and the
// codes that unlock the others.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "progress/LevelCodes.h"

namespace tw {

// Where play goes after a won level.
struct TAfterWin {
  int Next = 1;          // the level played next
  bool GameWon = false;  // the last level was won: play starts again at level 1
  std::string Code;      // the code of the level unlocked, to show (empty when the game is won)
};

class TLevelProgress {
 public:
  // Level 1 current and the only one unlocked; the codes decoded.
  TLevelProgress();

  int Current() const { return FCurrent; }
  // Level must be 1..21; anything else is ignored.
  void SetCurrent(int Level);

  bool IsUnlocked(int Level) const;
  void Unlock(int Level);
  // Unlocks Level when Typed is its code, exactly (no case folding, no trimming).
  bool TryCode(int Level, std::string_view Typed);

  // A won level: the next one unlocked, with its code to show.
  TAfterWin Won(int Level);

  // The code of a level (empty for level 1 and out of range).
  const std::string& Code(int Level) const;

  // The level that follows a won one: the next, and level 1 after the last.
  static int NextAfter(int Level) { return Level >= 1 && Level < kLevelCount ? Level + 1 : 1; }
  static bool IsLevel(int Level) { return Level >= 1 && Level <= kLevelCount; }

 private:
  TLevelCodes FCodes;
  std::array<bool, kLevelCount + 1> FUnlocked{};
  int FCurrent = 1;
};

}  // namespace tw
