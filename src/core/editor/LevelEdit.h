// A level being drawn, as a value: a grid the playfield's size whose cells are outside, wall,
// floor, box, target, box on a target, player or player on a target; strokes of a tool that
// undo and redo take back whole; turned, mirrored and trimmed; checked as the notation's reader
// checks a level, with the cell at fault. The editor's window only draws it and forwards clicks.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "board/Board.h"
#include "collection/Collection.h"

namespace tw {

inline constexpr int kEditWidth = kCollectionMaxWidth;
inline constexpr int kEditHeight = kCollectionMaxHeight;
inline constexpr char kOutsideCell = '~';  // no cell of the level (the notation's characters else)

// The tools in the order of their keys, 1 to 6.
enum class TEditTool { Wall, Floor, Box, Target, Player, Erase };
inline constexpr int kEditToolCount = 6;

struct TEditProblem {
  std::string Text;
  std::optional<TCellPos> Cell;  // the cell at fault, in the grid, when one is
  bool operator==(const TEditProblem&) const = default;
};

class TLevelEdit {
 public:
  // An empty room: walls round a floor of 5 x 3 with the player at its left.
  TLevelEdit();
  // The level at the grid's top left; cells outside its walls are outside.
  explicit TLevelEdit(const TCollectionLevel& Level);

  // The cell's character; kOutsideCell beyond the grid too.
  char At(int X, int Y) const;
  // The drawn part: from the grid's top left to its last cell that is not outside.
  int Width() const;
  int Height() const;

  // A stroke: the cells painted with Tool until EndStroke are one step of undo. Paint says
  // whether the cell changed.
  void BeginStroke(TEditTool Tool);
  bool Paint(int X, int Y);
  void EndStroke();
  bool Undo();
  bool Redo();
  bool CanUndo() const { return !FUndo.empty(); }
  bool CanRedo() const { return !FRedo.empty(); }

  // The level in place of what is drawn, as one step of undo (a level pasted).
  void Load(const TCollectionLevel& Level);
  // A quarter turn clockwise, a mirror left to right, and trimming to the walls (cells beyond
  // the outermost walls outside, the level moved to the top left); each one step of undo, and
  // nothing when the result would not fit the grid.
  bool Rotate();
  bool Mirror();
  bool Trim();

  // The level in the notation, its rows the drawn part moved to the top left.
  TCollectionLevel Level(std::string Title) const;
  // What keeps the level from being played, as the notation's reader would refuse it; empty
  // when it can be played.
  std::vector<TEditProblem> Problems() const;
  // Cells from which a box can never reach a target (none while the level has problems).
  std::vector<TCellPos> DeadCells() const;

  bool operator==(const TLevelEdit& Other) const { return FCells == Other.FCells; }

 private:
  using TGrid = std::array<char, std::size_t(kEditWidth* kEditHeight)>;
  static bool InEdit(int X, int Y) { return X >= 0 && Y >= 0 && X < kEditWidth && Y < kEditHeight; }
  char& Cell(int X, int Y) { return FCells[std::size_t(Y * kEditWidth + X)]; }
  // The extent of the cells that are not outside: left, top, right, bottom; nothing when none.
  std::optional<std::array<int, 4>> Extent() const;
  // Replaces the grid as one step of undo.
  void Change(const TGrid& Cells);
  // Where the level's rows start in the board CollectionBoard makes of it.
  TCellPos BoardOffset() const;

  TGrid FCells;
  std::vector<TGrid> FUndo, FRedo;
  std::optional<TGrid> FStrokeStart;
  TEditTool FTool = TEditTool::Wall;
};

}  // namespace tw
