/*
 * The move rule and the dead-square analysis on a TBoard value. Boxes live twice: as cell codes in
 * the grid and as positions in a list. ApplyMapChar and ApplyKey update both. The player is never
 * a cell code, only a position. DeadSquares reads only walls and targets, ignoring boxes and the
 * player.
 */
#include "board/Board.h"

namespace tw {

TCellPos KeyDelta(std::uint16_t Key) {
  switch (Key) {
    case vkLeft:
      return {-1, 0};
    case vkUp:
      return {0, -1};
    case vkRight:
      return {1, 0};
    case vkDown:
      return {0, 1};
    default:
      return {0, 0};
  }
}

// "3" only places the player, and the cell keeps the code it had; a later "3" moves the player, so
// the last one wins.
void TBoard::ApplyMapChar(char Ch, int X, int Y) {
  switch (Ch) {
    case '0':
      SetCell(X, Y, ccFloor);
      break;
    case '1':
      SetCell(X, Y, ccWall);
      break;
    case '2':
      AddBox({X, Y});
      SetCell(X, Y, ccBox);
      break;
    case '3':
      SetPlayer({X, Y});
      break;
    case '4':
      SetCell(X, Y, ccTarget);
      break;
    case '5':
      AddBox({X, Y});
      SetCell(X, Y, ccBoxOnTarget);
      break;
    default:
      break;
  }
}

int TBoard::FindBox(TCellPos P) const {
  for (std::size_t i = 0; i < FBoxes.size(); ++i) {
    if (FBoxes[i] == P) return int(i);
  }
  return -1;
}

bool TBoard::AllBoxesOnTargets() const {
  for (const TCellPos& b : FBoxes) {
    if (CellOrWall(b.X, b.Y) != ccBoxOnTarget) return false;
  }
  return true;
}

// Only a non-game key leaves the outcome Ignored with Completes false. A game key with no player
// on the board is Refused.
TMoveOutcome TBoard::ApplyKey(std::uint16_t Key) {
  TMoveOutcome out;
  if (!IsGameKey(Key)) return out;
  out.Kind = TMoveKind::Refused;
  if (!FHasPlayer) return out;
  // For C the delta is (0, 0), so To is the player's own cell; on floor or a target that counts as
  // Stepped.
  const TCellPos d = KeyDelta(Key);
  out.From = FPlayer;
  out.To = {FPlayer.X + d.X, FPlayer.Y + d.Y};
  out.Box = FindBox(out.To);
  // A cell off the grid reads as wall and falls to the default, Refused.
  const std::uint8_t target = CellOrWall(out.To.X, out.To.Y);
  switch (target) {
    case ccFloor:
    case ccTarget:
      FPlayer = out.To;
      out.Kind = TMoveKind::Stepped;
      break;
    case ccBox:
    case ccBoxOnTarget: {
      const TCellPos beyond{out.To.X + d.X, out.To.Y + d.Y};
      const std::uint8_t past = CellOrWall(beyond.X, beyond.Y);
      if (past != ccFloor && past != ccTarget) break;
      // The box list is updated only when a box entry stands at To, but the cell codes are
      // rewritten either way.
      if (out.Box >= 0) FBoxes[std::size_t(out.Box)] = beyond;
      out.BoxTo = beyond;
      FPlayer = out.To;
      // Pushing right from (3,5) onto a box on a target at (4,5) into floor at (5,5) makes (5,5) a
      // box and (4,5) a bare target again, with the player on (4,5).
      SetCell(beyond.X, beyond.Y, past == ccFloor ? ccBox : ccBoxOnTarget);
      SetCell(out.To.X, out.To.Y, target == ccBox ? ccFloor : ccTarget);
      out.Kind = TMoveKind::Pushed;
      break;
    }
    default:
      break;
  }
  // A plain step never completes, since no box stood at To. C always completes.
  out.Completes = Key == vkC || (out.Box >= 0 && AllBoxesOnTargets());
  return out;
}

std::vector<bool> DeadSquares(const TBoard& Board) {
  // Backwards from the targets: a box on cell p reaches a live cell q = p + d when the player
  // can stand on p - d. Walls block both; boxes are ignored.
  auto open = [&](int X, int Y) { return Board.CellOrWall(X, Y) != ccWall; };
  // Every target cell, covered or not, starts live, and each seeds the search.
  std::vector<bool> live(kGridCells, false);
  std::vector<TCellPos> todo;
  for (int x = 0; x < kGridCols; ++x) {
    for (int y = 0; y < kGridRows; ++y) {
      const std::uint8_t c = Board.Cell(x, y);
      if (c == ccTarget || c == ccBoxOnTarget) {
        live[std::size_t(CellIndex(x, y))] = true;
        todo.push_back({x, y});
      }
    }
  }
  static constexpr TCellPos kSteps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  while (!todo.empty()) {
    const TCellPos q = todo.back();
    todo.pop_back();
    for (const TCellPos d : kSteps) {
      const TCellPos p{q.X - d.X, q.Y - d.Y};
      // A box on p is pushed by d onto the live cell q with the player on p - d, so both cells
      // must be open. With a target at (5,5) and d = (1,0), (4,5) turns live only if (3,5) is not
      // a wall.
      if (!InGrid(p.X, p.Y) || live[std::size_t(CellIndex(p.X, p.Y))] || !open(p.X, p.Y) ||
          !open(p.X - d.X, p.Y - d.Y)) {
        continue;
      }
      live[std::size_t(CellIndex(p.X, p.Y))] = true;
      todo.push_back(p);
    }
  }
  std::vector<bool> dead(kGridCells, false);
  for (int x = 0; x < kGridCols; ++x) {
    for (int y = 0; y < kGridRows; ++y) {
      const std::size_t i = std::size_t(CellIndex(x, y));
      // Walls stay false; an open cell no push chain reaches, such as a floor corner without a
      // target, is dead.
      dead[i] = open(x, y) && !live[i];
    }
  }
  return dead;
}

}  // namespace tw
