#include "solve/LevelMap.h"

#include <deque>

namespace tw {

bool IsBoxCode(std::uint8_t Code) {
  return Code == ccBox || Code == ccBoxOnTarget;
}

bool IsOpenCode(std::uint8_t Code) {
  return Code == ccFloor || Code == ccTarget || IsBoxCode(Code);
}

TLevelMap::TLevelMap(const TBoard& Board, const std::vector<bool>* NoBox)
    : FNumber(kGridCells, -1) {
  // The player's area, walking through boxes: what lies beyond it never takes part in play.
  if (Board.HasPlayer() && IsOpenCode(Board.CellOrWall(Board.Player().X, Board.Player().Y))) {
    const TCellPos start = Board.Player();
    FNumber[std::size_t(CellIndex(start.X, start.Y))] = 0;
    FGrid.push_back(start);
    for (std::size_t i = 0; i < FGrid.size(); ++i) {
      for (const std::uint8_t key : kStepKeys) {
        const TCellPos s = KeyDelta(key);
        const TCellPos n{FGrid[i].X + s.X, FGrid[i].Y + s.Y};
        if (!IsOpenCode(Board.CellOrWall(n.X, n.Y))) continue;
        int& number = FNumber[std::size_t(CellIndex(n.X, n.Y))];
        if (number >= 0) continue;
        number = int(FGrid.size());
        FGrid.push_back(n);
      }
    }
  }
  const std::vector<bool> dead = DeadSquares(Board);
  const std::size_t n = FGrid.size();
  FNext.resize(n);
  FTarget.resize(n);
  FDead.resize(n);
  for (std::size_t c = 0; c < n; ++c) {
    const TCellPos p = FGrid[c];
    for (int d = 0; d < kStepCount; ++d) {
      const TCellPos s = KeyDelta(kStepKeys[std::size_t(d)]);
      FNext[c][std::size_t(d)] = Number({p.X + s.X, p.Y + s.Y});
    }
    const std::uint8_t code = Board.Cell(p.X, p.Y);
    FTarget[c] = code == ccTarget || code == ccBoxOnTarget;
    const auto index = std::size_t(CellIndex(p.X, p.Y));
    FDead[c] = dead[index] || (NoBox && (*NoBox)[index]);
    if (FTarget[c]) FTargets.push_back(int(c));
  }
  // Backwards from each target: a box on B reaches C = B + d when the player can stand on
  // B - d. Other boxes are ignored, so this is a lower bound.
  FPushes.assign(FTargets.size() * n, kFar);
  std::deque<int> todo;
  for (std::size_t k = 0; k < FTargets.size(); ++k) {
    std::uint16_t* dist = &FPushes[k * n];
    dist[FTargets[k]] = 0;
    todo.assign(1, FTargets[k]);
    while (!todo.empty()) {
      const int c = todo.front();
      todo.pop_front();
      for (int d = 0; d < kStepCount; ++d) {
        const int b = Next(c, (d + 2) % 4);
        if (b < 0 || dist[b] != kFar || FDead[std::size_t(b)] || Next(b, (d + 2) % 4) < 0) {
          continue;
        }
        dist[b] = std::uint16_t(dist[c] + 1);
        todo.push_back(b);
      }
    }
  }
}

bool TLevelMap::Blocked(std::vector<std::uint8_t>& Occupied, int C, int Axis,
                        bool& OffTarget) const {
  // A box moves along an axis only with both cells beside it free: the player stands on one,
  // the box goes to the other.
  const int a = Next(C, Axis), b = Next(C, Axis + 2);
  if (a < 0 || b < 0 || Occupied[std::size_t(a)] == 2 || Occupied[std::size_t(b)] == 2) {
    return true;
  }
  if (Dead(a) && Dead(b)) return true;  // either way it would be lost
  for (const int n : {a, b}) {
    if (Occupied[std::size_t(n)] != 1) continue;
    // The neighbour holds C if it cannot move across this axis while C stands fast.
    Occupied[std::size_t(C)] = 2;
    bool offTarget = !Target(n);
    const bool frozen = Blocked(Occupied, n, 1 - Axis, offTarget);
    Occupied[std::size_t(C)] = 1;
    if (frozen) {
      OffTarget = OffTarget || offTarget;
      return true;
    }
  }
  return false;
}

bool TLevelMap::FrozenOffTarget(std::vector<std::uint8_t>& Occupied, int C) const {
  bool offTarget = !Target(C);
  if (!Blocked(Occupied, C, 0, offTarget)) return false;
  if (!Blocked(Occupied, C, 1, offTarget)) return false;
  return offTarget;
}

std::vector<bool> LostBoxes(const TLevelMap& Map, const TBoard& Board) {
  std::vector<std::uint8_t> occupied(std::size_t(Map.Cells()), 0);
  for (const TCellPos& b : Board.Boxes()) {
    const int c = Map.Number(b);
    if (c >= 0) occupied[std::size_t(c)] = 1;
  }
  std::vector<bool> lost;
  lost.reserve(Board.Boxes().size());
  for (const TCellPos& b : Board.Boxes()) {
    const int c = Map.Number(b);
    lost.push_back(c >= 0 && !Map.Target(c) && (Map.Dead(c) || Map.FrozenOffTarget(occupied, c)));
  }
  return lost;
}

}  // namespace tw
