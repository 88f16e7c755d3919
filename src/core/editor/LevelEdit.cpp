/*
 * Keeps a level being drawn as a fixed grid of characters, kOutsideCell marking cells that are no
 * part of the level. Every change is a whole-grid snapshot: a stroke saves the grid at its start
 * and EndStroke pushes it onto the undo stack only when something changed, while Load, Rotate,
 * Mirror and Trim go through Change. Extent, the bounding box of the cells that are not outside,
 * is what Width, Height, Level and the transforms measure. Problems makes its own checks of
 * players, the player's area, boxes and targets, and only when they pass writes the level and
 * reads it back with ParseCollection; DeadCells maps the grid onto the board CollectionBoard
 * builds to ask DeadSquares.
 */
#include "editor/LevelEdit.h"

#include <algorithm>

namespace tw {
namespace {

bool IsPlayer(char C) {
  return C == '@' || C == '+';
}
bool IsBox(char C) {
  return C == '$' || C == '*';
}
bool IsTarget(char C) {
  return C == '.' || C == '*' || C == '+';
}

// Cell C painted with Tool; the player's tool is handled by the caller, which moves him.
char Painted(char C, TEditTool Tool) {
  switch (Tool) {
    case TEditTool::Wall:
      return '#';
    case TEditTool::Floor:
      return ' ';
    case TEditTool::Box:
      return IsTarget(C) ? '*' : '$';
    case TEditTool::Target:
      return IsBox(C) ? '*' : IsPlayer(C) ? '+' : '.';
    case TEditTool::Player:
      return IsTarget(C) ? '+' : '@';
    case TEditTool::Erase:
      return kOutsideCell;
  }
  // Reached only by a value outside the enum; the cell is left as it was.
  return C;
}

}  // namespace

// Walls on the border of a 7 by 5 block, floor inside, the player at column 1 of the middle row;
// every other cell outside.
TLevelEdit::TLevelEdit() {
  FCells.fill(kOutsideCell);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) Cell(x, y) = (x == 0 || y == 0 || x == 6 || y == 4) ? '#' : ' ';
  }
  Cell(1, 2) = '@';
}

// Rows and columns beyond the grid are dropped, and cells past a ragged row's end stay outside.
TLevelEdit::TLevelEdit(const TCollectionLevel& Level) {
  FCells.fill(kOutsideCell);
  const std::vector<std::vector<bool>> outside = OutsideCells(Level);
  for (int y = 0; y < Level.Height() && y < kEditHeight; ++y) {
    const std::string& row = Level.Rows[std::size_t(y)];
    for (int x = 0; x < int(row.size()) && x < kEditWidth; ++x) {
      const char c = row[std::size_t(x)];
      // Only a blank the outside walk reaches becomes outside; blanks within the walls stay floor.
      const bool out = outside[std::size_t(y)][std::size_t(x)] && c == ' ';
      Cell(x, y) = out ? kOutsideCell : c;
    }
  }
}

char TLevelEdit::At(int X, int Y) const {
  return InEdit(X, Y) ? FCells[std::size_t(Y * kEditWidth + X)] : kOutsideCell;
}

// x1 stays -1 when no cell is found, which gives nothing.
std::optional<std::array<int, 4>> TLevelEdit::Extent() const {
  int x0 = kEditWidth, y0 = kEditHeight, x1 = -1, y1 = -1;
  for (int y = 0; y < kEditHeight; ++y) {
    for (int x = 0; x < kEditWidth; ++x) {
      if (At(x, y) == kOutsideCell) continue;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) return std::nullopt;
  return std::array<int, 4>{x0, y0, x1, y1};
}

// Counted from column 0, not from the extent's left: cells from column 3 to 9 give a Width of 10.
// Rotate and Mirror therefore act on the grid from its top left.
int TLevelEdit::Width() const {
  const auto e = Extent();
  return e ? (*e)[2] + 1 : 0;
}

int TLevelEdit::Height() const {
  const auto e = Extent();
  return e ? (*e)[3] + 1 : 0;
}

// Any open stroke is closed first so that each stroke stays its own undo step.
void TLevelEdit::BeginStroke(TEditTool Tool) {
  EndStroke();
  FTool = Tool;
  FStrokeStart = FCells;
}

bool TLevelEdit::Paint(int X, int Y) {
  if (!InEdit(X, Y)) return false;
  // Painting with no stroke open starts one with the last tool, so the change can still be undone.
  if (!FStrokeStart) BeginStroke(FTool);
  char& c = Cell(X, Y);
  const char before = c;
  // When the cell already holds the player nothing is cleared, and Painted leaves it as it was.
  if (FTool == TEditTool::Player && !IsPlayer(c)) {
    // One player: placing him again moves him.
    for (char& other : FCells) {
      if (other == '@') other = ' ';
      if (other == '+') other = '.';
    }
  }
  c = Painted(c, FTool);
  return c != before;
}

void TLevelEdit::EndStroke() {
  if (!FStrokeStart) return;
  // A stroke that changed nothing adds no undo step; one that did makes redo impossible.
  if (*FStrokeStart != FCells) {
    FUndo.push_back(*FStrokeStart);
    FRedo.clear();
  }
  FStrokeStart.reset();
}

// An open stroke is closed first, so Undo takes back that stroke.
bool TLevelEdit::Undo() {
  EndStroke();
  if (FUndo.empty()) return false;
  FRedo.push_back(FCells);
  FCells = FUndo.back();
  FUndo.pop_back();
  return true;
}

bool TLevelEdit::Redo() {
  EndStroke();
  if (FRedo.empty()) return false;
  FUndo.push_back(FCells);
  FCells = FRedo.back();
  FRedo.pop_back();
  return true;
}

void TLevelEdit::Change(const TGrid& Cells) {
  EndStroke();
  if (Cells == FCells) return;
  FUndo.push_back(FCells);
  FRedo.clear();
  FCells = Cells;
}

void TLevelEdit::Load(const TCollectionLevel& Level) {
  // A temporary edit of the level supplies the grid, so loading is one undo step.
  Change(TLevelEdit(Level).FCells);
}

// Cell (x, y) goes to (h-1-y, x): with w 7 and h 5, (0, 0) goes to (4, 0) and (6, 4) to (0, 6).
// Rows become columns, which is why the height must fit the grid's width and the width its height.
bool TLevelEdit::Rotate() {
  const int w = Width(), h = Height();
  if (w == 0 || h > kEditWidth || w > kEditHeight) return false;
  TGrid turned;
  turned.fill(kOutsideCell);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) turned[std::size_t(x * kEditWidth + (h - 1 - y))] = At(x, y);
  }
  Change(turned);
  return true;
}

bool TLevelEdit::Mirror() {
  const int w = Width();
  if (w == 0) return false;
  TGrid mirrored;
  mirrored.fill(kOutsideCell);
  for (int y = 0; y < kEditHeight; ++y) {
    // Column x goes to w-1-x: with w 7, columns 0 and 6 swap and column 3 stays.
    for (int x = 0; x < w; ++x) mirrored[std::size_t(y * kEditWidth + (w - 1 - x))] = At(x, y);
  }
  Change(mirrored);
  return true;
}

bool TLevelEdit::Trim() {
  // Floor that a walk from beyond the grid reaches without crossing a wall is outside.
  TGrid trimmed = FCells;
  std::vector<bool> seen(std::size_t(kEditWidth * kEditHeight), false);
  std::vector<TCellPos> todo;
  // The walk starts from every non-wall cell on the grid's border and from every outside cell, and
  // never enters a wall.
  for (int y = 0; y < kEditHeight; ++y) {
    for (int x = 0; x < kEditWidth; ++x) {
      const bool edge = x == 0 || y == 0 || x == kEditWidth - 1 || y == kEditHeight - 1;
      if ((edge || At(x, y) == kOutsideCell) && At(x, y) != '#') {
        seen[std::size_t(y * kEditWidth + x)] = true;
        todo.push_back({x, y});
      }
    }
  }
  while (!todo.empty()) {
    const TCellPos p = todo.back();
    todo.pop_back();
    // Only floor becomes outside; a box, target or player the walk reaches keeps its character,
    // which Problems then reports.
    if (At(p.X, p.Y) == ' ') trimmed[std::size_t(p.Y * kEditWidth + p.X)] = kOutsideCell;
    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      const int x = p.X + dx, y = p.Y + dy;
      if (!InEdit(x, y) || seen[std::size_t(y * kEditWidth + x)] || At(x, y) == '#') continue;
      seen[std::size_t(y * kEditWidth + x)] = true;
      todo.push_back({x, y});
    }
  }
  // Then to the top left.
  TLevelEdit moved;
  moved.FCells = trimmed;
  const auto e = moved.Extent();
  // Nothing is left when the walk took every cell, as in a grid with no walls; then nothing
  // changes.
  if (!e) return false;
  TGrid out;
  out.fill(kOutsideCell);
  for (int y = (*e)[1]; y <= (*e)[3]; ++y) {
    for (int x = (*e)[0]; x <= (*e)[2]; ++x) {
      out[std::size_t((y - (*e)[1]) * kEditWidth + (x - (*e)[0]))] = moved.At(x, y);
    }
  }
  Change(out);
  return true;
}

// Outside cells are written as blanks and trailing blanks cut, so rows can differ in length or be
// empty.
TCollectionLevel TLevelEdit::Level(std::string Title) const {
  TCollectionLevel level;
  level.Title = std::move(Title);
  const auto e = Extent();
  if (!e) return level;
  for (int y = (*e)[1]; y <= (*e)[3]; ++y) {
    std::string row;
    for (int x = (*e)[0]; x <= (*e)[2]; ++x) row += At(x, y) == kOutsideCell ? ' ' : At(x, y);
    row.erase(row.find_last_not_of(' ') + 1);
    level.Rows.push_back(std::move(row));
  }
  return level;
}

std::vector<TEditProblem> TLevelEdit::Problems() const {
  std::vector<TEditProblem> out;
  std::vector<TCellPos> players;
  int boxes = 0, targets = 0;
  for (int y = 0; y < kEditHeight; ++y) {
    for (int x = 0; x < kEditWidth; ++x) {
      const char c = At(x, y);
      if (IsPlayer(c)) players.push_back({x, y});
      boxes += IsBox(c);
      targets += IsTarget(c);
    }
  }
  if (players.empty()) out.push_back({"no player", std::nullopt});
  if (players.size() > 1) {
    // The second player found, scanning rows top to bottom, is the cell shown.
    out.push_back({std::to_string(players.size()) + " players, not one", players[1]});
  }
  if (players.size() == 1) {
    // The player's area, walking through boxes: it must stay within walls, and hold every box
    // and target.
    std::vector<bool> seen(std::size_t(kEditWidth * kEditHeight), false);
    std::vector<TCellPos> todo = {players[0]};
    seen[std::size_t(players[0].Y * kEditWidth + players[0].X)] = true;
    std::optional<TCellPos> off;
    // The walk goes through boxes and targets and stops at walls; the first outside cell or grid
    // edge it meets ends it.
    while (!todo.empty() && !off) {
      const TCellPos p = todo.back();
      todo.pop_back();
      for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int x = p.X + dx, y = p.Y + dy;
        if (!InEdit(x, y) || At(x, y) == kOutsideCell) {
          off = InEdit(x, y) ? TCellPos{x, y} : p;  // the gap, or the cell at the grid's edge
          break;
        }
        if (At(x, y) == '#' || seen[std::size_t(y * kEditWidth + x)]) continue;
        seen[std::size_t(y * kEditWidth + x)] = true;
        todo.push_back({x, y});
      }
    }
    if (off) {
      out.push_back({"the player can walk off the board", off});
    } else {
      for (int y = 0; y < kEditHeight; ++y) {
        for (int x = 0; x < kEditWidth; ++x) {
          const char c = At(x, y);
          if ((IsBox(c) || IsTarget(c)) && !seen[std::size_t(y * kEditWidth + x)]) {
            out.push_back({IsBox(c) ? "a box outside the walls" : "a target outside the walls",
                           TCellPos{x, y}});
            // Only the first box or target the walk missed is reported; setting y ends the outer
            // loop too.
            y = kEditHeight;
            break;
          }
        }
      }
    }
  }
  if (boxes == 0) out.push_back({"no box", std::nullopt});
  // A box on a target counts as a box and a target: 3 boxes and 2 targets give "3 boxes but 2
  // targets". With no box only "no box" is said.
  if (boxes != targets && boxes > 0) {
    out.push_back({std::to_string(boxes) + (boxes == 1 ? " box but " : " boxes but ") +
                       std::to_string(targets) + (targets == 1 ? " target" : " targets"),
                   std::nullopt});
  }
  if (out.empty()) {
    // Whatever else the reader would refuse, said in its words.
    const TCollection read = ParseCollection(FormatLevel(Level("x")));
    if (!read.Refused.empty()) out.push_back({read.Refused[0].Reason, std::nullopt});
    if (read.Levels.empty() && read.Refused.empty()) out.push_back({"no level", std::nullopt});
  }
  return out;
}

TCellPos TLevelEdit::BoardOffset() const {
  const TCollectionLevel level = Level("");
  // Half the playfield's spare width and height, rounded down, never below 0: with a playfield 40
  // wide, a level 19 wide starts at column 10.
  return {std::max(0, (kCollectionMaxWidth - level.Width()) / 2),
          std::max(0, (kCollectionMaxHeight - level.Height()) / 2)};
}

std::vector<TCellPos> TLevelEdit::DeadCells() const {
  std::vector<TCellPos> out;
  // With no problems there is a player, so Extent below has a value.
  if (!Problems().empty()) return out;
  const auto e = Extent();
  const TBoard board = CollectionBoard(Level(""));
  const std::vector<bool> dead = DeadSquares(board);
  const TCellPos o = BoardOffset();
  for (int y = (*e)[1]; y <= (*e)[3]; ++y) {
    for (int x = (*e)[0]; x <= (*e)[2]; ++x) {
      const char c = At(x, y);
      if (c == '#' || c == kOutsideCell || IsTarget(c)) continue;
      // The grid cell less the extent's top left, as Level's rows start there, plus the board
      // offset gives the board cell.
      const int bx = o.X + x - (*e)[0], by = o.Y + y - (*e)[1];
      if (InGrid(bx, by) && dead[std::size_t(CellIndex(bx, by))]) out.push_back({x, y});
    }
  }
  return out;
}

}  // namespace tw
