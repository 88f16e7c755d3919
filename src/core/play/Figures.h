// The figures the genre counts for a path beside moves and pushes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "board/Board.h"

namespace tw {

struct TPathFigures {
  int Moves = 0;
  int Pushes = 0;
  // A push of another box than the push before it; the first push counts.
  int BoxChanges = 0;
  // A run of pushes with no step between them that pushes nothing; the first push starts one.
  int Sessions = 0;
  bool operator==(const TPathFigures&) const = default;
};

// The figures of Keys played from Start; a key that does not move is passed over.
TPathFigures PathFigures(TBoard Start, std::span<const std::uint8_t> Keys);

// "box changes: N" and "sessions: N", as the status bar shows them.
std::string BoxChangesCaption(const TPathFigures& Figures);
std::string SessionsCaption(const TPathFigures& Figures);

}  // namespace tw
