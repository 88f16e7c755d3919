/*
 * Keeps the current level and one unlock flag per level, starting with level 1 unlocked. It
 * compares typed text with the decoded codes to unlock further levels.
 */
#include "progress/LevelProgress.h"

namespace tw {

TLevelProgress::TLevelProgress() : FCodes(DecodeLevelCodes()) {
  FUnlocked[1] = true;
}

void TLevelProgress::SetCurrent(int Level) {
  if (IsLevel(Level)) FCurrent = Level;
}

bool TLevelProgress::IsUnlocked(int Level) const {
  return IsLevel(Level) && FUnlocked[std::size_t(Level)];
}

void TLevelProgress::Unlock(int Level) {
  if (IsLevel(Level)) FUnlocked[std::size_t(Level)] = true;
}

bool TLevelProgress::TryCode(int Level, std::string_view Typed) {
  // Level 1 and out-of-range levels are answered without comparing any text, which also keeps
  // FCodes from being indexed outside its range.
  if (!IsLevel(Level) || Level == 1) return IsUnlocked(Level);
  if (Typed == FCodes[std::size_t(Level)]) Unlock(Level);
  return IsUnlocked(Level);
}

TAfterWin TLevelProgress::Won(int Level) {
  TAfterWin after;
  after.Next = NextAfter(Level);
  // NextAfter wraps to 1 only after the last level, so winning level 21 gives Next 1, sets
  // GameWon, and unlocks nothing.
  after.GameWon = after.Next <= Level;
  if (!after.GameWon) {
    Unlock(after.Next);
    after.Code = Code(after.Next);
  }
  return after;
}

const std::string& TLevelProgress::Code(int Level) const {
  static const std::string kNone;
  return IsLevel(Level) ? FCodes[std::size_t(Level)] : kNone;
}

}  // namespace tw
