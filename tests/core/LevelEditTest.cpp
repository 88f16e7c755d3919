// The level editor's value: strokes and their undo, the tools, turning and trimming, the checks
// with the cell at fault, and a level written out and read back.
#include <gtest/gtest.h>

#include "editor/LevelEdit.h"

namespace tw {

// Argument-dependent lookup finds this overload in namespace tw, so a failed comparison of
// problems prints each message and, when one cell is at fault, its column and row instead of raw
// bytes.
void PrintTo(const TEditProblem& P, std::ostream* Os) {
  *Os << P.Text;
  if (P.Cell) *Os << " at " << P.Cell->X << "," << P.Cell->Y;
}

namespace {

// Builds an editor from literal rows by way of an untitled collection level, so each test states
// its board in the same text the level reader and writer use.
TLevelEdit Edit(std::initializer_list<const char*> Rows) {
  TCollectionLevel l;
  for (const char* r : Rows) l.Rows.emplace_back(r);
  return TLevelEdit(l);
}

// Reads the board back as level rows; the title is empty because only rows are compared.
std::vector<std::string> Rows(const TLevelEdit& E) {
  return E.Level("").Rows;
}

TEST(LevelEdit, AStrokeIsOneStepOfUndoAndRedo) {
  TLevelEdit e;
  const TLevelEdit start = e;
  e.BeginStroke(TEditTool::Wall);
  for (int x = 2; x <= 4; ++x) e.Paint(x, 2);
  e.EndStroke();
  // Walls painted on columns 2 to 4 of row 2 join the walls and player the fresh editor already
  // has on that row, giving "#@### #".
  EXPECT_EQ(Rows(e)[2], "#@### #");
  ASSERT_TRUE(e.Undo());
  EXPECT_EQ(e, start);
  ASSERT_TRUE(e.Redo());
  EXPECT_EQ(e.At(4, 2), '#');
  e.BeginStroke(TEditTool::Erase);
  e.Paint(6, 4);
  e.EndStroke();
  // Erasing at (6,4) is a new step, so the redo history left after the Undo and Redo above is
  // dropped.
  EXPECT_FALSE(e.CanRedo()) << "a new stroke forgets what could be redone";
  // A stroke that changes nothing is no step.
  e.BeginStroke(TEditTool::Wall);
  e.Paint(0, 0);
  e.EndStroke();
  // Painting a wall on (0,0), which already holds one, records no step, so this Undo reverts the
  // erase at (6,4) and the wall is back.
  ASSERT_TRUE(e.Undo());
  EXPECT_EQ(e.At(6, 4), '#');
}

TEST(LevelEdit, EachToolOnEachCell) {
  const struct {
    char Before;
    TEditTool Tool;
    char After;
  } cases[] = {
      {' ', TEditTool::Wall, '#'},   {'$', TEditTool::Floor, ' '},
      {'.', TEditTool::Box, '*'},    {'+', TEditTool::Box, '*'},
      {' ', TEditTool::Box, '$'},    {'$', TEditTool::Target, '*'},
      {' ', TEditTool::Target, '.'}, {'.', TEditTool::Player, '+'},
      {'*', TEditTool::Player, '+'}, {'#', TEditTool::Erase, kOutsideCell},
      {'.', TEditTool::Floor, ' '},
  };
  for (const auto& c : cases) {
    TLevelEdit e = Edit({"#######", "#@    #", "#######"});
    e.BeginStroke(TEditTool::Floor);
    e.Paint(1, 1);  // the player away from the cell under test
    e.EndStroke();
    TCollectionLevel l = e.Level("");
    // The cell under test is column 3 and the player is placed at column 5, so painting (3,1)
    // shows only how the tool treats the character before it; for example '+' under the Box tool
    // becomes '*', a box on the target.
    l.Rows[1][3] = c.Before;
    l.Rows[1][5] = '@';
    TLevelEdit f(l);
    f.BeginStroke(c.Tool);
    f.Paint(3, 1);
    f.EndStroke();
    EXPECT_EQ(f.At(3, 1), c.After) << c.Before << " tool " << int(c.Tool);
  }
  // A second player moves the first.
  TLevelEdit e = Edit({"#######", "#@  ..#", "#######"});
  e.BeginStroke(TEditTool::Player);
  e.Paint(4, 1);
  e.EndStroke();
  // The new player lands on the target at column 4 as '+', and the old player's cell at column 1
  // becomes floor.
  EXPECT_EQ(Rows(e)[1], "#   +.#");
}

TEST(LevelEdit, TurnedMirroredAndTrimmed) {
  const TLevelEdit level = Edit({"#####", "#@$.#", "#   #", "#####"});
  TLevelEdit e = level;
  // One turn maps the 5-by-4 level to 4 by 5, rotating clockwise: the player at (1,1) moves to
  // (2,1), and the box and target follow down column 2.
  ASSERT_TRUE(e.Rotate());
  EXPECT_EQ(Rows(e), (std::vector<std::string>{"####", "# @#", "# $#", "# .#", "####"}));
  // Three more quarter turns make four, which returns the level exactly to where it started.
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(e.Rotate());
  EXPECT_EQ(e, level);
  ASSERT_TRUE(e.Mirror());
  EXPECT_EQ(Rows(e)[1], "#.$@#");
  ASSERT_TRUE(e.Undo());
  EXPECT_EQ(e, level) << "each turn is one step of undo";
  // Floor beyond the walls goes, and the level moves to the top left.
  TLevelEdit wide;
  // Erasing the whole kEditWidth by kEditHeight grid leaves only what the later strokes paint.
  wide.BeginStroke(TEditTool::Erase);
  for (int y = 0; y < kEditHeight; ++y) {
    for (int x = 0; x < kEditWidth; ++x) wide.Paint(x, y);
  }
  wide.BeginStroke(TEditTool::Floor);
  // Floor runs along row 1 from column 0 to 11, but the walls below enclose only columns 4 to 6,
  // so the floor at 0 to 2 and 8 to 11 lies outside the room.
  for (int x = 0; x < 12; ++x) wide.Paint(x, 1);
  wide.BeginStroke(TEditTool::Wall);
  for (const auto& [x, y] : {std::pair{3, 0},
                             {4, 0},
                             {5, 0},
                             {6, 0},
                             {7, 0},
                             {3, 1},
                             {7, 1},
                             {3, 2},
                             {4, 2},
                             {5, 2},
                             {6, 2},
                             {7, 2}}) {
    wide.Paint(x, y);
  }
  wide.BeginStroke(TEditTool::Player);
  wide.Paint(4, 1);
  wide.EndStroke();
  // Trim drops the outside floor and shifts the room from column 3 to column 0, leaving a room 5
  // wide and 3 tall.
  ASSERT_TRUE(wide.Trim());
  EXPECT_EQ(Rows(wide), (std::vector<std::string>{"#####", "#@  #", "#####"}));
}

TEST(LevelEdit, ProblemsAreTheReadersWithTheCellAtFault) {
  const struct {
    const char* Name;
    TLevelEdit Edit;
    std::vector<TEditProblem> Problems;
  } cases[] = {
      {"playable", Edit({"#####", "#@$.#", "#####"}), {}},
      {"no player", Edit({"#####", "# $.#", "#####"}), {{"no player", std::nullopt}}},
      {"two players",
       Edit({"######", "#@$.@#", "######"}),
       {{"2 players, not one", TCellPos{4, 1}}}},
      {"a gap in the wall",
       Edit({"#####", "#@$. ", "#####"}),
       {{"the player can walk off the board", TCellPos{4, 1}}}},
      {"a box outside",
       Edit({"#####   ", "#@$.# $.", "#####   "}),
       {{"a box outside the walls", TCellPos{6, 1}}}},
      {"boxes and targets", Edit({"######", "#@$$.#", "######"}), {{"2 boxes but 1 target", {}}}},
      {"no box", Edit({"####", "#@.#", "####"}), {{"no box", {}}}},
  };
  // Problems compare as whole lists in order. A count problem carries no cell, while the gap at
  // (4,1) and the box at (6,1) in the separate group east of the walls name their cell.
  for (const auto& c : cases) EXPECT_EQ(c.Edit.Problems(), c.Problems) << c.Name;
}

TEST(LevelEdit, WrittenAndReadBackAndItsDeadCells) {
  const TLevelEdit e = Edit({"  #####", "###   #", "#@$ . #", "#######"});
  // The level is written out as collection text and parsed again, so the title and every cell must
  // survive the trip.
  const TCollection read = ParseCollection(FormatLevel(e.Level("Mine")));
  ASSERT_EQ(read.Levels.size(), 1u);
  EXPECT_EQ(read.Levels[0].Title, "Mine");
  EXPECT_EQ(TLevelEdit(read.Levels[0]), e);
  // The two blanks before the first wall in "  #####" are read as outside the level, not as floor.
  EXPECT_EQ(e.At(0, 0), kOutsideCell);
  const std::vector<TCellPos> dead = e.DeadCells();
  // (3,1) and (5,1) are the corners of the upper corridor, where a box could never be pushed out
  // again; (3,2), beside the box's row, is not dead.
  EXPECT_NE(std::find(dead.begin(), dead.end(), TCellPos{3, 1}), dead.end()) << "a corner";
  EXPECT_NE(std::find(dead.begin(), dead.end(), TCellPos{5, 1}), dead.end()) << "a corner";
  EXPECT_EQ(std::find(dead.begin(), dead.end(), TCellPos{3, 2}), dead.end());
  EXPECT_TRUE(Edit({"####", "#@.#", "####"}).DeadCells().empty()) << "none while it has problems";
}

}  // namespace
}  // namespace tw
