/*
 * Gives the level tools two views of a move string. MeasurePushes replays letters on a TPuzzle,
 * tracking each box's identity, and counts box lines and box changes. Solve copies the puzzle into
 * the core's TBoard and runs the core's fewest-moves search under a state and byte budget, turning
 * its keys back into letters.
 */
#include "LevelSolver.h"

#include <algorithm>

#include "board/MoveNotation.h"
#include "solve/Solver.h"

namespace tw::levels {
namespace {

constexpr int kDirs = 4;
const int kDx[kDirs] = {-1, 0, 1, 0};
const int kDy[kDirs] = {0, -1, 0, 1};

}  // namespace

std::optional<TPushFigures> MeasurePushes(const TPuzzle& P, const std::string& Moves) {
  // Tracking which box sits on each cell, rather than just whether one does, lets a push tell
  // whether it moves the same box as before.
  std::vector<int> boxAt(P.Wall.size(), -1);  // which box stands on a cell
  for (std::size_t i = 0; i < P.Boxes.size(); ++i) boxAt[std::size_t(P.Boxes[i])] = int(i);
  auto open = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < P.W && y < P.H && !P.Wall[std::size_t(CellIndex(x, y))];
  };
  TPushFigures f;
  int player = P.Player, lastBox = -1, lastDir = -1;
  // Starting true makes the first push open a line.
  bool stepped = true;  // a step since the last push ends a line
  for (const char letter : Moves) {
    const std::size_t found = tw::kStepLetters.find(letter);
    // Any unknown letter, blocked step or blocked push rejects the whole string; no move is ever
    // skipped.
    if (found == std::string_view::npos) return std::nullopt;
    const int d = int(found);
    const int x = CellX(player) + kDx[d], y = CellY(player) + kDy[d];
    if (!open(x, y)) return std::nullopt;
    const int to = CellIndex(x, y);
    const int box = boxAt[std::size_t(to)];
    if (box < 0) {
      player = to;
      stepped = true;
      continue;
    }
    if (!open(x + kDx[d], y + kDy[d])) return std::nullopt;
    const int beyond = CellIndex(x + kDx[d], y + kDy[d]);
    if (boxAt[std::size_t(beyond)] >= 0) return std::nullopt;
    boxAt[std::size_t(beyond)] = box;
    boxAt[std::size_t(to)] = -1;
    if (f.FirstPushFrom < 0) f.FirstPushFrom = player;
    player = to;
    if (lastBox >= 0 && box != lastBox) ++f.BoxChanges;
    if (stepped || box != lastBox || d != lastDir) ++f.BoxLines;
    lastBox = box;
    lastDir = d;
    stepped = false;
  }
  return f;
}

std::optional<TSolution> Solve(const TPuzzle& P, const TSolveLimits& Limits) {
  // The core's board and search: the solution found wins by the game's own rule.
  tw::TBoard board;
  // Both bounds apply, so a puzzle wider than the grid is cut to the grid.
  for (int y = 0; y < P.H && y < tw::kGridRows; ++y) {
    for (int x = 0; x < P.W && x < tw::kGridCols; ++x) {
      const std::size_t c = std::size_t(CellIndex(x, y));
      board.SetCell(x, y, P.Wall[c] ? tw::ccWall : P.Target[c] ? tw::ccTarget : tw::ccFloor);
    }
  }
  for (int b : P.Boxes) {
    const int x = CellX(b), y = CellY(b);
    board.AddBox({x, y});
    // A box on a target becomes ccBoxOnTarget, so the core still sees the target under it.
    board.SetCell(x, y, board.Cell(x, y) == tw::ccTarget ? tw::ccBoxOnTarget : tw::ccBox);
  }
  board.SetPlayer({CellX(P.Player), CellY(P.Player)});
  tw::TSolveOptions options;
  options.Goal = tw::TSolveGoal::FewestMoves;
  options.Budget.MaxStates = Limits.MaxStates;
  options.Budget.MaxBytes = Limits.MaxBytes;
  // The clock limit is set far out of reach, so MaxStates and MaxBytes decide when the search
  // gives up.
  options.Budget.MaxSeconds = 1e7;  // a proof is bounded by its states, not by the clock
  const tw::TSolveResult r = tw::Solve(board, options);
  if (r.Verdict != tw::TVerdict::Solved) return std::nullopt;
  TSolution s;
  for (const std::uint8_t k : r.Keys) s.Moves += tw::StepLetter(k);
  s.Pushes = r.Pushes;
  s.Optimal = r.Optimal;
  s.Expanded = r.Expanded;
  return s;
}

}  // namespace tw::levels
