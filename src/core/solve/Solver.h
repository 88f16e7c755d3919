// The search for a way to win a position: over the places of the boxes, from push to push,
// with the walks between pushes filled in. Its answer is key codes that the board's own rule
// replays to a win; the search checks that before it answers.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "board/Board.h"

namespace tw {

enum class TSolveGoal : std::uint8_t {
  // Fewest moves, proved: for the level tools. Needs the player's exact cell in each state.
  FewestMoves,
  // A solution soon: fewest pushes when the budget allows, any solution otherwise. States
  // differ only by where the player can walk, so there are far fewer of them.
  Soon,
};

enum class TVerdict : std::uint8_t {
  Solved,       // Keys win from the position
  Unsolvable,   // every position reachable was searched: no play wins from here
  OutOfBudget,  // the search stopped at its limits without an answer
  Stopped,      // asked to stop
};

// Why a search gave up (OutOfBudget).
enum class TLimit : std::uint8_t { None, Time, Memory };

struct TSolveBudget {
  // States kept by one pass of the search.
  std::size_t MaxStates = 4'000'000;
  // Everything the search allocates at once, all its passes and tables counted as they grow.
  std::size_t MaxBytes = std::size_t(192) << 20;
  double MaxSeconds = 60;
};

struct TSolveOptions {
  TSolveGoal Goal = TSolveGoal::Soon;
  TSolveBudget Budget;
  // Set from another thread to end the search early; read now and then.
  const std::atomic<bool>* Stop = nullptr;
  // Called now and then on the searching thread with the share of the budget used (0..1).
  std::function<void(double)> Progress;
};

struct TSolveResult {
  TVerdict Verdict = TVerdict::OutOfBudget;
  std::vector<std::uint8_t> Keys;  // arrow key codes, walks and pushes
  int Pushes = 0;
  // Keys are proved to have the fewest moves (FewestMoves) or pushes (Soon); false when the
  // budget made the search settle for any solution, or the level was solved room by room.
  bool Optimal = false;
  TLimit Limit = TLimit::None;  // OutOfBudget: the limit reached
  std::size_t Expanded = 0;     // states expanded, by every pass
  std::size_t PeakBytes = 0;    // the most the search held at once
  int Rooms = 1;                // solved room by room: how many
};

TSolveResult Solve(const TBoard& Board, const TSolveOptions& Options = {});

}  // namespace tw
