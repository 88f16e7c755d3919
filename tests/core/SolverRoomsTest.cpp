// The solver on levels larger than the game's: rooms one at a time, tunnels, its limits, and
// its answer as a line for the command line.
#include <gtest/gtest.h>

#include <string>

#include "LevelBoards.h"
#include "board/MapText.h"
#include "board/MoveNotation.h"
#include "collection/Collection.h"
#include "game/DataFiles.h"
#include "play/Replay.h"
#include "solve/LevelMap.h"
#include "solve/Rooms.h"
#include "solve/SolveLine.h"
#include "solve/Solver.h"
#include "support/FileUtil.h"

namespace tw {
namespace {

std::size_t RoomsOf(const TBoard& Board) {
  const TLevelMap map(Board);
  std::vector<std::uint8_t> boxes(std::size_t(map.Cells()), 0);
  for (const TCellPos& b : Board.Boxes()) boxes[std::size_t(map.Number(b))] = 1;
  return BoxRooms(map, boxes).size();
}

// Two rooms behind a door split; a box that must cross the door, or a room's own narrow place,
// does not; either way the level is solved and the rule agrees. Room by room, or filling the
// targets' room by its order, the answer is not said to be the shortest.
TEST(SolverRooms, RoomsSplitWhereBoxesAndTargetsBalance) {
  const struct {
    const char* Name;
    TBoard Board;
    std::size_t Rooms;
    bool Shortest;  // neither room by room nor by a filling order of the targets' room
  } cases[] = {
      {"two rooms and a door",
       test::Level({"###########", "#@   ##   #", "#  $.  $. #", "#    ##   #", "###########"}), 2,
       false},
      {"boxes must go through the door",
       test::Level({"###########", "#    ##   #", "#    ##   #", "#@$    .. #", "#  $ ##   #",
                    "#    ##   #", "###########"}),
       0, false},
      {"a narrow place inside one room",
       test::Level({"#########", "#@  #   #", "# $  $..#", "#   #   #", "#########"}), 0, true},
      {"three rooms",
       test::Level({"################", "#@   ##   ##   #", "#  $.  $.    $.#", "#    ##   ##   #",
                    "################"}),
       3, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RoomsOf(c.Board), c.Rooms) << c.Name;
    const TSolveResult r = Solve(c.Board);
    ASSERT_EQ(r.Verdict, TVerdict::Solved) << c.Name;
    EXPECT_EQ(r.Rooms, std::max<int>(1, int(c.Rooms))) << c.Name;
    EXPECT_EQ(r.Optimal, c.Shortest) << c.Name;
    EXPECT_TRUE(ReplayRecording(c.Board, r.Keys, false).WinsExactly(r.Keys.size())) << c.Name;
  }
}

// A box pushed into a one-wide tunnel goes through it in one step of the search.
TEST(SolverRooms, ATunnelIsOneStep) {
  const TBoard b = test::Level({"###########", "#@$      .#", "###########"});
  const TSolveResult r = Solve(b);
  ASSERT_EQ(r.Verdict, TVerdict::Solved);
  EXPECT_EQ(r.Pushes, 7);
  EXPECT_EQ(r.Expanded, 1u);
  EXPECT_EQ(FormatMoves(b, r.Keys), "RRRRRRR");
}

// Each limit says which it was; the bytes held never pass the limit set.
TEST(SolverRooms, LimitsAreNamedAndTheBytesBudgetHolds) {
  TSolveOptions o;
  o.Budget.MaxSeconds = 0;
  TSolveResult r = Solve(test::GameLevel(15), o);
  EXPECT_EQ(r.Verdict, TVerdict::OutOfBudget);
  EXPECT_EQ(r.Limit, TLimit::Time);
  EXPECT_EQ(UnsolvedReason(r), "out of time");
  for (const std::size_t bytes : {std::size_t(16) << 10, std::size_t(256) << 10}) {
    o.Budget.MaxSeconds = 60;
    o.Budget.MaxBytes = bytes;
    r = Solve(test::GameLevel(21), o);
    EXPECT_EQ(r.Verdict, TVerdict::OutOfBudget) << bytes;
    EXPECT_EQ(r.Limit, TLimit::Memory) << bytes;
    EXPECT_LE(r.PeakBytes, bytes);
    EXPECT_GT(r.PeakBytes, bytes / 2) << "the budget is used, not left idle";
    EXPECT_EQ(UnsolvedReason(r), "out of memory");
  }
}

TEST(SolverRooms, TheCommandLinesLine) {
  TSolveOptions o;
  EXPECT_EQ(SolveLine(1, "A\ttab", test::Level({"#####", "#@$.#", "#####"}), o),
            "1\tA tab\tsolved\t1\t1\tR\n");
  EXPECT_EQ(SolveLine(3, "Stuck", test::Level({"######", "#@$$.#", "######"}), o),
            "3\tStuck\tunsolved\tproved unsolvable\n");
}

TEST(MoveNotation, StepsLowerPushesUpperAndAKeyThatDoesNotMoveEnds) {
  const TBoard b = test::Level({"######", "#    #", "#@$ .#", "######"});
  const struct {
    std::vector<std::uint8_t> Keys;
    const char* Text;
  } cases[] = {
      {{}, ""},
      {{vkRight, vkRight}, "RR"},
      {{vkUp, vkRight, vkRight, vkDown}, "urrd"},
      {{vkLeft, vkRight}, ""},  // into the wall: nothing from there on
      {{vkRight, std::uint8_t(vkC), vkRight}, "R"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatMoves(b, c.Keys), c.Text);
}

}  // namespace
}  // namespace tw
