/*
 * Turns a clicked or chosen cell into the arrow keys to press, or nothing when no way exists.
 * ClickKeys handles a click: a box orthogonally next to the player gives one push key, and any
 * other cell goes to WalkPath. WalkPath runs a breadth-first search from the player around walls
 * and boxes. BoxPath runs a cheapest-first search over box-and-player positions on a copy of the
 * board. All three share kSteps and kKeys, whose entries match by index, so a direction d is both
 * an offset and a key.
 */
#include "board/Paths.h"

#include <algorithm>
#include <queue>

namespace tw {
namespace {

// Left, up, right, down; index d must name the same direction here and in kKeys, and WalkPath
// undoes a step by subtracting kSteps[d].
constexpr TCellPos kSteps[] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
constexpr std::uint8_t kKeys[] = {std::uint8_t(vkLeft), std::uint8_t(vkUp), std::uint8_t(vkRight),
                                  std::uint8_t(vkDown)};

bool Free(const TBoard& B, int X, int Y) {
  const std::uint8_t c = B.CellOrWall(X, Y);
  // Boxes block: ccBox and ccBoxOnTarget are neither of these codes, and neither is a wall.
  return c == ccFloor || c == ccTarget;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ClickKeys(const TBoard& Board, TCellPos At) {
  if (!Board.HasPlayer()) return std::nullopt;
  // A cell without a box goes to WalkPath even if it is a wall, and WalkPath gives nothing then.
  if (Board.FindBox(At) < 0) return WalkPath(Board, At);
  const TCellPos player = Board.Player();
  for (int d = 0; d < 4; ++d) {
    if (player.X + kSteps[d].X == At.X && player.Y + kSteps[d].Y == At.Y) {
      return std::vector<std::uint8_t>{kKeys[d]};
    }
  }
  // A box that is not orthogonally next to the player asks for nothing here.
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> WalkPath(const TBoard& Board, TCellPos To) {
  if (!Board.HasPlayer() || !Free(Board, To.X, To.Y)) return std::nullopt;
  const TCellPos from = Board.Player();
  std::vector<int> came(kGridCells, -1);  // the step that reached a cell
  std::queue<TCellPos> todo;
  todo.push(from);
  // 4 is no direction, only a mark that the start is reached; backtracking stops at the start
  // before it could index kKeys with it.
  came[std::size_t(CellIndex(from.X, from.Y))] = 4;
  while (!todo.empty()) {
    const TCellPos p = todo.front();
    todo.pop();
    // Each cell's came is set when it is queued, so stopping once To comes out only cuts the
    // search short.
    if (p == To) break;
    for (int d = 0; d < 4; ++d) {
      const TCellPos q{p.X + kSteps[d].X, p.Y + kSteps[d].Y};
      if (!Free(Board, q.X, q.Y) || came[std::size_t(CellIndex(q.X, q.Y))] >= 0) continue;
      came[std::size_t(CellIndex(q.X, q.Y))] = d;
      todo.push(q);
    }
  }
  if (came[std::size_t(CellIndex(To.X, To.Y))] < 0) return std::nullopt;
  std::vector<std::uint8_t> keys;
  // Walks back from To by undoing each recorded step; if To is the player's own cell, the loop
  // never runs and the result is an empty list, not nothing.
  for (TCellPos p = To; !(p == from);) {
    const int d = came[std::size_t(CellIndex(p.X, p.Y))];
    keys.push_back(kKeys[d]);
    p = {p.X - kSteps[d].X, p.Y - kSteps[d].Y};
  }
  std::reverse(keys.begin(), keys.end());
  return keys;
}

std::optional<std::vector<std::uint8_t>> BoxPath(const TBoard& Board, TCellPos From, TCellPos To) {
  if (!Board.HasPlayer() || Board.FindBox(From) < 0) return std::nullopt;
  if (From == To) return std::vector<std::uint8_t>{};
  if (!Free(Board, To.X, To.Y)) return std::nullopt;
  // The board without the moving box: the other boxes are walls for this search.
  TBoard rest = Board;
  const std::uint8_t under = Board.Cell(From.X, From.Y);
  // The vacated cell keeps its target mark, so the box can be pushed back across it.
  rest.SetCell(From.X, From.Y, under == ccBoxOnTarget ? ccTarget : ccFloor);
  auto open = [&](int X, int Y) { return Free(rest, X, Y); };

  // States: the box's cell and the player's cell; cost: pushes first, then moves.
  const auto state = [](TCellPos Box, TCellPos Player) {
    // Example: a box at (1,2) has index 1*21+2 = 23 and a player at (0,2) has index 2, giving
    // state 23*693+2 = 15941.
    return std::size_t(CellIndex(Box.X, Box.Y)) * kGridCells +
           std::size_t(CellIndex(Player.X, Player.Y));
  };
  struct TNode {
    std::uint64_t Cost;  // pushes << 32 | moves
    std::size_t State;
    bool operator>(const TNode& O) const { return Cost > O.Cost; }
  };
  constexpr std::uint64_t kUnseen = ~std::uint64_t(0);
  std::vector<std::uint64_t> best(std::size_t(kGridCells) * kGridCells, kUnseen);
  std::vector<std::uint32_t> cameFrom(best.size(), 0);
  std::vector<std::uint8_t> cameKey(best.size(), 0);
  std::priority_queue<TNode, std::vector<TNode>, std::greater<>> todo;
  const std::size_t start = state(From, Board.Player());
  best[start] = 0;
  todo.push({0, start});
  std::size_t expanded = 0;
  while (!todo.empty()) {
    const TNode n = todo.top();
    todo.pop();
    // A stale entry: a cheaper cost for this state was queued later, so this one is skipped.
    if (n.Cost != best[n.State]) continue;
    // A search that grows too large gives the same answer as no path.
    if (++expanded > kMaxSearchStates) return std::nullopt;
    const int boxIndex = int(n.State / kGridCells), playerIndex = int(n.State % kGridCells);
    const TCellPos box{CellX(boxIndex), CellY(boxIndex)};
    const TCellPos player{CellX(playerIndex), CellY(playerIndex)};
    // Costs leave the queue in increasing order, so the first time the box reaches To is a
    // cheapest arrival.
    if (box == To) {
      std::vector<std::uint8_t> keys;
      // The keys include the player's walking steps between pushes, not only the pushes.
      for (std::size_t s = n.State; s != start; s = cameFrom[s]) keys.push_back(cameKey[s]);
      std::reverse(keys.begin(), keys.end());
      return keys;
    }
    for (int d = 0; d < 4; ++d) {
      const TCellPos q{player.X + kSteps[d].X, player.Y + kSteps[d].Y};
      TCellPos nextBox = box;
      std::uint64_t cost = n.Cost + 1;
      if (q == box) {  // a push
        nextBox = {box.X + kSteps[d].X, box.Y + kSteps[d].Y};
        // The box may enter only floor or target cells of rest, so walls and the other boxes stop
        // it.
        if (!open(nextBox.X, nextBox.Y)) continue;
        // A push costs one move plus 2^32, so fewer pushes always wins; for example, 1 push and 3
        // walking steps cost (1<<32)+4.
        cost += std::uint64_t(1) << 32;
      } else if (!open(q.X, q.Y)) {
        continue;
      }
      const std::size_t s = state(nextBox, q);
      if (cost >= best[s]) continue;
      best[s] = cost;
      cameFrom[s] = std::uint32_t(n.State);
      cameKey[s] = kKeys[d];
      todo.push({cost, s});
    }
  }
  return std::nullopt;
}

}  // namespace tw
