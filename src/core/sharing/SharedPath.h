// A won level's result as it is shared: what the victory dialog offers, the sending dialog and
// its worker send, and the service accepts once it has checked the form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/Types.h"

namespace tw {

struct TSharedPath {
  int Level = 0;
  int Moves = 0;
  std::string Nick;
  std::string Email;
  std::vector<std::uint8_t> Recording;  // every move's key; empty before the upload
  // Any other level than the game's: its canonical text (Collection.h's CanonicalMapText), sent
  // with level 000.
  std::string Map = {};

  // As the form and the dialogs write them: "003", "000045".
  std::string LevelText() const { return ZeroPad(Level, 3); }
  std::string MovesText() const { return ZeroPad(Moves, 6); }
  bool operator==(const TSharedPath&) const = default;
};

}  // namespace tw
