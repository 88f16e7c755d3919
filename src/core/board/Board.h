// The board as a value: the grid, the player and the boxes, and the rule that applies one key.
// It reads no file and knows no figure, sound or view, so the game, the level tools and a
// judge of shared recordings all play by the same rule.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "board/Types.h"

namespace tw {

struct TCellPos {
  int X = 0;
  int Y = 0;
  bool operator==(const TCellPos&) const = default;
};

enum class TMoveKind : std::uint8_t {
  Ignored,  // not a key of the game (only the arrows and C are)
  Refused,  // a wall ahead, a blocked push, or no player on the board
  Stepped,  // the player walked onto floor or a target (C: onto its own cell)
  Pushed,   // the player pushed a box one cell
};

struct TMoveOutcome {
  TMoveKind Kind = TMoveKind::Ignored;
  // The move completes the level: the key was C, or a box stood at the target cell (even a
  // blocked push) and afterwards every box stands on a target.
  bool Completes = false;
  TCellPos From;   // the player's cell before the move
  TCellPos To;     // the cell the player moved (or tried to move) onto
  int Box = -1;    // index in Boxes() of the box at To before the move, or -1
  TCellPos BoxTo;  // where that box went, for a push
  bool Moved() const { return Kind == TMoveKind::Stepped || Kind == TMoveKind::Pushed; }
  bool operator==(const TMoveOutcome&) const = default;
};

class TBoard {
 public:
  std::uint8_t Cell(int X, int Y) const { return FCells[std::size_t(CellIndex(X, Y))]; }
  // Outside the grid counts as wall, so no rule reads or writes past it.
  std::uint8_t CellOrWall(int X, int Y) const {
    return InGrid(X, Y) ? Cell(X, Y) : std::uint8_t(ccWall);
  }
  void SetCell(int X, int Y, std::uint8_t Code) { FCells[std::size_t(CellIndex(X, Y))] = Code; }
  const std::array<std::uint8_t, kGridCells>& Cells() const { return FCells; }

  bool HasPlayer() const { return FHasPlayer; }
  TCellPos Player() const { return FPlayer; }
  // Places the player (its facing is the game's business, not the rule's).
  void SetPlayer(TCellPos P) {
    FPlayer = P;
    FHasPlayer = true;
  }

  const std::vector<TCellPos>& Boxes() const { return FBoxes; }
  void AddBox(TCellPos P) { FBoxes.push_back(P); }
  // Places box I (an index in Boxes()) on P; the cells are the caller's business.
  void MoveBox(int I, TCellPos P) { FBoxes[std::size_t(I)] = P; }

  // Every cell floor; the boxes and the player stay where they stood.
  void ClearCells() { FCells.fill(ccFloor); }
  void ClearBoxes() { FBoxes.clear(); }

  // One character of a map at (X, Y), a cell of the grid: "0" floor, "1" wall, "2" box,
  // "3" the player's start, "4" target, "5" box on target; anything else changes nothing.
  void ApplyMapChar(char Ch, int X, int Y);

  // The first box in Boxes() order at the cell, or -1.
  int FindBox(TCellPos P) const;
  // True when every box stands on a cell of code 5 (and when there is none).
  bool AllBoxesOnTargets() const;

  // Applies one key code (37-40 the arrows, 67 C) to the board. Counting, recording and
  // whether a completion is a win (not during a replay) are the caller's business.
  TMoveOutcome ApplyKey(std::uint16_t Key);

  bool operator==(const TBoard&) const = default;

 private:
  std::array<std::uint8_t, kGridCells> FCells{};
  TCellPos FPlayer;
  bool FHasPlayer = false;
  std::vector<TCellPos> FBoxes;
};

// The cells from which a box can never reach any target, whatever the other boxes do: a box
// can only be pushed, so it leaves a cell only with the player standing behind it. Index by
// CellIndex; walls are not dead squares.
std::vector<bool> DeadSquares(const TBoard& Board);

// The step of a key: (dx, dy) for the arrows, (0, 0) for everything else.
TCellPos KeyDelta(std::uint16_t Key);
inline bool IsGameKey(std::uint16_t Key) {
  return (Key >= vkLeft && Key <= vkDown) || Key == vkC;
}

}  // namespace tw
