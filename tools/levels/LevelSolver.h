// The level tools' view of a level and its solution: letters for moves, figures of how a
// solution pushes. Solving is the core's search.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/Types.h"

namespace tw::levels {

// A level as the solver sees it, within a rectangle of W x H cells at the grid's corner; its
// vectors hold every cell of the grid (kGridCells), numbered as the board numbers them
// (CellIndex, CellX, CellY).
struct TPuzzle {
  int W = 0, H = 0;
  std::vector<bool> Wall;
  std::vector<bool> Target;
  std::vector<int> Boxes;  // cell indexes
  int Player = -1;
};

struct TSolution {
  std::string Moves;  // "LURD" letters, one per move
  int Pushes = 0;
  bool Optimal = false;      // true when the search proved it has the fewest moves
  std::size_t Expanded = 0;  // states expanded by every search run, the failed ones too
};

// How a solution pushes: a box line is a run of pushes of one box in one direction with no step
// between them; a box change is a push of another box than the one pushed before.
struct TPushFigures {
  int BoxLines = 0;
  int BoxChanges = 0;
  int FirstPushFrom = -1;  // the cell the player stands on for the first push
};

// Nothing when the letters walk into a wall or push a box into one.
std::optional<TPushFigures> MeasurePushes(const TPuzzle& P, const std::string& Moves);

struct TSolveLimits {
  std::size_t MaxStates = 4'000'000;
  std::size_t MaxBytes = std::size_t(1) << 30;
};

// Nothing when the level cannot be solved (or the limits were hit on every attempt).
std::optional<TSolution> Solve(const TPuzzle& P, const TSolveLimits& Limits = {});

}  // namespace tw::levels
