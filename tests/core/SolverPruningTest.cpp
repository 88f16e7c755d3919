// The search's bound and pruning checked against the slow ways they stand for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include "LevelBoards.h"
#include "board/MapText.h"
#include "collection/Collection.h"
#include "game/DataFiles.h"
#include "play/Replay.h"
#include "solve/Assignment.h"
#include "solve/GoalRoom.h"
#include "solve/LevelMap.h"
#include "solve/PairDeadlocks.h"
#include "solve/Search.h"
#include "solve/Solver.h"
#include "support/FileUtil.h"

namespace tw {
namespace {

struct TPassResult {
  TSearch::TEnd End = TSearch::TEnd::Stopped;
  int Pushes = -1;
  std::size_t Expanded = 0;
  std::vector<std::uint8_t> Keys;
  bool UsedRoom = false;
};

// One pass for the fewest pushes, with or without the corrals' pruning and the targets' room.
TPassResult FewestPushes(const TBoard& Board, bool Corrals, bool Room = false) {
  const TLevelMap map(Board);
  std::vector<std::uint16_t> boxes;
  for (const TCellPos& b : Board.Boxes()) boxes.push_back(std::uint16_t(map.Number(b)));
  const TGoalRoom room = FindGoalRoom(map, boxes, map.Number(Board.Player()));
  TPassSettings pass;
  pass.Tunnels = true;
  pass.Corrals = Corrals;
  pass.Room = Room && room.Found() ? &room : nullptr;
  pass.MaxStates = 4'000'000;
  TMeter meter;
  meter.Max = std::size_t(1) << 30;
  const TSolveOptions options;
  TSearch search(map, pass, options, meter);
  TPassResult r;
  r.End = search.Run(boxes, map.Number(Board.Player()));
  if (r.End == TSearch::TEnd::Found) r.Keys = search.Keys(r.Pushes);
  r.Expanded = search.Expanded();
  r.UsedRoom = search.UsedRoom();
  return r;
}

// Trying only the pushes into a corral finds as few pushes as trying all, and proves a level
// lost as surely, with fewer states.
TEST(SolverPruning, CorralsKeepTheFewestPushesWithFewerStates) {
  const struct {
    std::string Name;
    TBoard Board;
  } cases[] = {
      {"level 16", test::GameLevel(16)},
      {"level 19", test::GameLevel(19)},
      {"lost", test::Level({"#######", "#     #", "##  @ #", "# $ $.#", "##.$. #", "#######"})},
  };
  for (const auto& c : cases) {
    const TPassResult all = FewestPushes(c.Board, false);
    const TPassResult pruned = FewestPushes(c.Board, true);
    EXPECT_EQ(pruned.End, all.End) << c.Name;
    EXPECT_EQ(pruned.Pushes, all.Pushes) << c.Name;
    EXPECT_LT(pruned.Expanded * 2, all.Expanded) << c.Name;
  }
}

// Boxes that go into the targets' room through its one door are taken to their places in one
// step each, in an order that leaves the way open for the next; the keys win by the rule.
TEST(SolverPruning, TheTargetsRoomFillsInOneStepPerBox) {
  const TBoard board =
      test::Level({"###########", "#@        #", "#  $  $ $ #", "#   $     #", "#### ######",
                   "##     ####", "##  .. ####", "##  .. ####", "###########"});
  const TPassResult plain = FewestPushes(board, true);
  const TPassResult filled = FewestPushes(board, true, true);
  ASSERT_EQ(filled.End, TSearch::TEnd::Found);
  EXPECT_TRUE(filled.UsedRoom);
  EXPECT_FALSE(plain.UsedRoom);
  EXPECT_LT(filled.Expanded, plain.Expanded);
  EXPECT_TRUE(ReplayRecording(board, filled.Keys, false).WinsExactly(filled.Keys.size()));
  // A second door, a box already inside, or fewer boxes than targets, and there is no such room.
  for (const TBoard& other :
       {test::Level({"###########", "#@        #", "#  $  $ $ #", "#   $     #", "#### # ####",
                     "##     ####", "##  .. ####", "##  .. ####", "###########"}),
        test::Level({"###########", "#@        #", "#  $  $   #", "#   $     #", "#### ######",
                     "##   $ ####", "##  .. ####", "##  .. ####", "###########"}),
        // Fewer boxes than targets: a box passing a target on its way in could win halfway.
        test::Level({"#######", "#@ $  #", "### ###", "###.###", "###.###", "#######"})}) {
    const TLevelMap map(other);
    std::vector<std::uint16_t> boxes;
    for (const TCellPos& b : other.Boxes()) boxes.push_back(std::uint16_t(map.Number(b)));
    EXPECT_FALSE(FindGoalRoom(map, boxes, map.Number(other.Player())).Found());
  }
}

// The pairs found lost are lost: no position on the way of the committed solutions holds one,
// and the levels with such pairs beyond the frozen test have them found.
TEST(SolverPruning, LostPairsAreNeverOnAWayToWin) {
  std::size_t found = 0;
  for (int level = 1; level <= 21; ++level) {
    TBoard board = test::GameLevel(level);
    const TLevelMap map(board);
    const TPairTable pairs(map);
    found += pairs.Count();
    char name[64];
    std::snprintf(name, sizeof name, TW_SOURCE_DIR "/data/solutions/%02d.wvr", level);
    for (const std::uint8_t key : ReadFileBytes(name, 1 << 16)) {
      ASSERT_TRUE(board.ApplyKey(key).Moved()) << "level " << level;
      std::vector<std::uint8_t> occupied(std::size_t(map.Cells()), 0);
      for (const TCellPos& b : board.Boxes()) occupied[std::size_t(map.Number(b))] = 1;
      for (const TCellPos& b : board.Boxes()) {
        ASSERT_FALSE(pairs.Lost(occupied, map.Number(b))) << "level " << level;
      }
    }
  }
  EXPECT_GE(found, 4u) << "levels 9, 12 and 16 have pairs the frozen test misses";
}

// Among the ways with the fewest pushes, a hint takes one with the fewest moves (the first way
// found walks 50, 83 and 106 moves on these levels).
TEST(SolverPruning, AmongTheFewestPushesTheFewestMoves) {
  const struct { int Level, Pushes, Moves; } table[] = {{7, 11, 41}, {12, 17, 65}, {14, 22, 90}};
  for (const auto& row : table) {
    const TSolveResult r = Solve(test::GameLevel(row.Level));
    ASSERT_EQ(r.Verdict, TVerdict::Solved) << row.Level;
    EXPECT_TRUE(r.Optimal) << row.Level;
    EXPECT_EQ(r.Pushes, row.Pushes) << row.Level;
    EXPECT_EQ(int(r.Keys.size()), row.Moves) << row.Level;
    EXPECT_TRUE(
        ReplayRecording(test::GameLevel(row.Level), r.Keys, false).WinsExactly(r.Keys.size()));
  }
}

// A box moved: the assignment repaired from its parent costs what a fresh one does, with as
// many boxes as targets and with fewer, and "no assignment" stays "no assignment".
TEST(SolverBound, TheRepairedAssignmentIsTheFreshOne) {
  std::mt19937 random(7);
  for (const int level : {9, 18, 21}) {
    const TLevelMap map(test::GameLevel(level));
    const std::size_t targets = map.Targets().size();
    for (const std::size_t n : {targets, targets - 1}) {
      int unmatched = 0;
      for (int round = 0; round < 200; ++round) {
        std::vector<std::uint16_t> cells(std::size_t(map.Cells()));
        for (std::size_t c = 0; c < cells.size(); ++c) cells[c] = std::uint16_t(c);
        std::shuffle(cells.begin(), cells.end(), random);
        std::vector<std::uint16_t> boxes(cells.begin(), cells.begin() + std::ptrdiff_t(n));
        TAssignment parent(map);
        parent.Prepare(boxes.data(), n);
        for (int k = 0; k < 8; ++k) {
          const std::size_t row = random() % n;
          const std::uint16_t to = cells[n + std::size_t(random()) % (cells.size() - n)];
          std::vector<std::uint16_t> child = boxes;
          child[row] = to;
          TAssignment fresh(map);
          const int expected = std::min(fresh.Cost(child.data(), n), kNoMatch);
          EXPECT_EQ(std::min(parent.Moved(row, to), kNoMatch), expected)
              << "level " << level << ", " << n << " boxes, round " << round;
          unmatched += expected == kNoMatch;
        }
      }
      EXPECT_GT(unmatched, 0) << "the table reaches levels with no assignment";
    }
  }
}

}  // namespace
}  // namespace tw
