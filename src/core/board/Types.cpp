/*
 * String helpers for zero-padded numbers and the level caption.
 */
#include "board/Types.h"

#include <cstdio>

namespace tw {

std::string ZeroPad(int Value, int Digits) {
  char buf[48];
  // Clamped to 0..32 so the text fits buf; ZeroPad(7, 3) gives "007".
  if (Digits < 0) Digits = 0;
  if (Digits > 32) Digits = 32;
  std::snprintf(buf, sizeof buf, "%.*d", Digits, Value);
  return buf;
}

std::string LevelCaption(int Level) {
  return std::string(kCaption) + " - level " + std::to_string(Level);
}

}  // namespace tw
