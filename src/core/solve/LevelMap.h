// A level as the searches see it: its open cells numbered densely, their neighbours, targets
// and dead squares, and how far a box is from each target. Built once per level from a board;
// the boxes and the player are not part of it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "board/Board.h"

namespace tw {

// The four steps in the order of their keys: left, up, right, down. The opposite of D is
// (D + 2) % 4.
inline constexpr int kStepCount = 4;
inline constexpr std::array<std::uint8_t, kStepCount> kStepKeys = {
    std::uint8_t(vkLeft), std::uint8_t(vkUp), std::uint8_t(vkRight), std::uint8_t(vkDown)};

inline constexpr std::uint16_t kFar = 0xFFFF;  // no way there

class TLevelMap {
 public:
  // NoBox, by CellIndex when given, marks cells no box may be pushed onto (they count as dead).
  explicit TLevelMap(const TBoard& Board, const std::vector<bool>* NoBox = nullptr);

  // The cells of the player's area, walking through boxes, are numbered 0..Cells()-1, the
  // player's own first; a box elsewhere can never be moved. No player, no cells.
  int Cells() const { return int(FGrid.size()); }
  int Number(TCellPos P) const {
    return InGrid(P.X, P.Y) ? FNumber[std::size_t(CellIndex(P.X, P.Y))] : -1;
  }
  TCellPos Pos(int C) const { return FGrid[std::size_t(C)]; }
  // The neighbour of C in direction D, or -1 for a wall or the grid's edge.
  int Next(int C, int D) const { return FNext[std::size_t(C)][std::size_t(D)]; }
  const std::array<int, kStepCount>& Neighbours(int C) const { return FNext[std::size_t(C)]; }
  // C lies in a one-wide passage along direction D: walls on both sides of it.
  bool Tunnel(int C, int D) const { return Next(C, (D + 1) % 4) < 0 && Next(C, (D + 3) % 4) < 0; }
  bool Target(int C) const { return FTarget[std::size_t(C)] != 0; }
  // A box here can never reach a target, whatever the other boxes do.
  bool Dead(int C) const { return FDead[std::size_t(C)] != 0; }
  const std::vector<int>& Targets() const { return FTargets; }
  // Fewest pushes that take a box from C to target K when no other box is in the way.
  std::uint16_t PushesTo(std::size_t K, int C) const {
    return FPushes[K * FGrid.size() + std::size_t(C)];
  }

  // Whether the box on C can never move again and the boxes that hold it, or that it holds,
  // include one off a target. Occupied marks the boxes (1) by cell number; it is used as
  // scratch and left as it was.
  bool FrozenOffTarget(std::vector<std::uint8_t>& Occupied, int C) const;

 private:
  bool Blocked(std::vector<std::uint8_t>& Occupied, int C, int Axis, bool& OffTarget) const;

  std::vector<int> FNumber;  // by CellIndex
  std::vector<TCellPos> FGrid;
  std::vector<std::array<int, kStepCount>> FNext;
  std::vector<std::uint8_t> FTarget, FDead;
  std::vector<int> FTargets;
  std::vector<std::uint16_t> FPushes;  // Targets().size() rows of Cells()
};

// For each box of the board, in Boxes() order: whether it can never reach a target, because it
// stands on a dead square or is frozen with a box off a target. The mark the game shows and the
// searches' pruning are this one test.
std::vector<bool> LostBoxes(const TLevelMap& Map, const TBoard& Board);

// The open cells of the board that hold a box, by the rule's own reading of the cells.
bool IsBoxCode(std::uint8_t Code);
bool IsOpenCode(std::uint8_t Code);

}  // namespace tw
