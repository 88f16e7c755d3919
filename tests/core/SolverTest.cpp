#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "HintPositions.h"
#include "LevelBoards.h"
#include "PostQueue.h"
#include "board/MapText.h"
#include "game/DataFiles.h"
#include "play/Play.h"
#include "play/Replay.h"
#include "solve/Hint.h"
#include "solve/LevelMap.h"
#include "solve/Solver.h"
#include "support/FileUtil.h"

namespace tw {
namespace {

std::vector<std::uint8_t> Solution(int Level) {
  char name[64];
  std::snprintf(name, sizeof name, TW_SOURCE_DIR "/data/solutions/%02d.wvr", Level);
  return ReadFileBytes(name, 1 << 16);
}

TPlay Played(const THintCase& C) {
  TPlay play(ParseMap(C.Map));
  for (const char m : std::string(C.Moves)) {
    EXPECT_TRUE(play.Play(KeyOfLetter(m)).Move.Moved()) << C.Name << ": move " << m;
  }
  return play;
}

THintRequest RequestOf(const TPlay& Play) {
  return {Play.Position(), Play.PositionsBeforePushes(), {}};
}

bool Winnable(const TBoard& Board) {
  return Solve(Board).Verdict == TVerdict::Solved;
}

TEST(Hint, VerdictsOfTheTablePositions) {
  for (const THintCase& c : HintCases()) {
    const THint h = FindHint(RequestOf(Played(c)));
    EXPECT_EQ(h.Kind, c.Expect) << c.Name;
    if (c.Expect == THintKind::Lost) {
      EXPECT_EQ(h.TakeBack, c.TakeBack) << c.Name;
    }
    if (c.Expect == THintKind::Push) {
      TBoard b = ParseMap(c.Map);
      for (const auto k : h.Keys) b.ApplyKey(k);
      EXPECT_TRUE(Winnable(b)) << c.Name;
    }
  }
}

// Taking back what the hint says reaches a position that can be won, and one move less would
// not have been enough.
TEST(Hint, TakeBackReachesTheLastWinnablePosition) {
  for (const THintCase& c : HintCases()) {
    if (c.Expect != THintKind::Lost) continue;
    TPlay play = Played(c);
    const THint h = FindHint(RequestOf(play));
    ASSERT_GT(h.TakeBack, 0) << c.Name;
    const int target = play.Moves() - h.TakeBack;
    while (play.Moves() > target + 1) ASSERT_TRUE(play.Undo());
    EXPECT_FALSE(Winnable(play.Board())) << c.Name;
    ASSERT_TRUE(play.Undo());
    EXPECT_TRUE(Winnable(play.Board())) << c.Name;
  }
}

// Following hints alone, push after push, wins each level, and the board's rule agrees at every
// step; from the middle of the committed solutions too.
TEST(Hint, FollowingHintsWinsTheLevels) {
  for (int level = 1; level <= 14; ++level) {
    for (const double from : {0.0, 0.5}) {
      TPlay play(test::GameLevel(level));
      const auto keys = Solution(level);
      for (std::size_t i = 0; i < std::size_t(double(keys.size()) * from); ++i) play.Play(keys[i]);
      bool won = false;
      for (int pushes = 0; pushes < 100 && !won; ++pushes) {
        const THint h = FindHint(RequestOf(play));
        ASSERT_EQ(h.Kind, THintKind::Push) << "level " << level << " after " << play.Moves();
        for (const auto k : h.Keys) {
          ASSERT_FALSE(won);
          const TPlayStep step = play.Play(k);
          ASSERT_TRUE(step.Move.Moved());
          won = step.Wins();
        }
      }
      EXPECT_TRUE(won) << "level " << level;
    }
  }
}

TEST(Solver, FewestMovesMatchTheLevelTable) {
  const struct {
    int Level, Moves, Pushes;
  } table[] = {{1, 4, 3}, {2, 9, 4}, {3, 8, 4}, {5, 21, 9}, {9, 59, 16}, {13, 66, 21}};
  for (const auto& row : table) {
    TSolveOptions o;
    o.Goal = TSolveGoal::FewestMoves;
    const TSolveResult r = Solve(test::GameLevel(row.Level), o);
    ASSERT_EQ(r.Verdict, TVerdict::Solved) << row.Level;
    EXPECT_TRUE(r.Optimal);
    EXPECT_EQ(int(r.Keys.size()), row.Moves) << row.Level;
    EXPECT_EQ(r.Pushes, row.Pushes) << row.Level;
    // The rule's own replay wins with exactly these keys.
    EXPECT_TRUE(
        ReplayRecording(test::GameLevel(row.Level), r.Keys, false).WinsExactly(r.Keys.size()));
  }
}

// With too small a budget for the proof, the weighted pass still finds a way to win, longer
// than the shortest, and says it is not proved shortest; the hint passes that on.
TEST(Solver, AnAnswerFoundPastTheProofIsNotSaidShortest) {
  TSolveOptions small;
  small.Budget.MaxStates = 200;
  const TSolveResult quick = Solve(test::GameLevel(12), small);
  ASSERT_EQ(quick.Verdict, TVerdict::Solved);
  EXPECT_FALSE(quick.Optimal);
  EXPECT_TRUE(
      ReplayRecording(test::GameLevel(12), quick.Keys, false).WinsExactly(quick.Keys.size()));
  const TSolveResult proved = Solve(test::GameLevel(12));
  ASSERT_EQ(proved.Verdict, TVerdict::Solved);
  EXPECT_TRUE(proved.Optimal);
  EXPECT_GT(quick.Pushes, proved.Pushes);
  THintRequest request{{test::GameLevel(12), 0, 0}, {}, small.Budget};
  const THint hint = FindHint(request);
  ASSERT_EQ(hint.Kind, THintKind::Push);
  EXPECT_FALSE(hint.Optimal);
}

TEST(Solver, ABudgetSpentOrAStopIsNotAVerdict) {
  TSolveOptions small;
  small.Budget.MaxStates = 200;
  const TSolveResult r = Solve(test::GameLevel(15), small);
  EXPECT_EQ(r.Verdict, TVerdict::OutOfBudget);
  EXPECT_TRUE(r.Keys.empty());

  TSolveOptions tight;
  tight.Budget.MaxBytes = 64 << 10;
  EXPECT_EQ(Solve(test::GameLevel(15), tight).Verdict, TVerdict::OutOfBudget);

  std::atomic<bool> stop{true};
  TSolveOptions stopped;
  stopped.Stop = &stop;
  EXPECT_EQ(Solve(test::GameLevel(15), stopped).Verdict, TVerdict::Stopped);

  // A lost position out of budget is said as such, not as lost.
  THintRequest request{{test::GameLevel(15), 0, 0}, {}, {}};
  request.Budget.MaxStates = 200;
  EXPECT_EQ(FindHint(request).Kind, THintKind::OutOfBudget);
}

TEST(Solver, BoardsWithoutAWayOrWithoutAnything) {
  const struct {
    const char* Name;
    const char* Map;
    TVerdict Expect;
  } table[] = {
      {"no player", "11111\r\n10241\r\n11111\r\n", TVerdict::Unsolvable},
      {"more boxes than targets", "111111\r\n132201\r\n100041\r\n111111\r\n", TVerdict::Unsolvable},
      {"a box walled off", "1111111\r\n1304121\r\n1111111\r\n", TVerdict::Unsolvable},
      {"nothing to do", "1111\r\n1351\r\n1111\r\n", TVerdict::Solved},
      {"no box at all", "1111\r\n1301\r\n1111\r\n", TVerdict::Solved},
  };
  for (const auto& row : table) {
    const TSolveResult r = Solve(ParseMap(row.Map));
    EXPECT_EQ(r.Verdict, row.Expect) << row.Name;
    EXPECT_TRUE(r.Keys.empty()) << row.Name;
  }
}

// The mark the game shows: a box that can never reach a target, alone or held by others.
TEST(LostBoxes, DeadSquaresAndFrozenGroups) {
  const struct {
    const char* Name;
    const char* Map;
    std::vector<bool> Lost;  // in the map's box order
  } table[] = {
      {"free", "111111\r\n100001\r\n130201\r\n100041\r\n111111\r\n", {false}},
      {"corner", "11111\r\n12001\r\n10341\r\n11111\r\n", {true}},
      {"on a target in a corner", "11111\r\n15001\r\n10301\r\n11111\r\n", {false}},
      {"pair against a wall", "11111111\r\n10220401\r\n10300041\r\n11111111\r\n", {true, true}},
      {"pair, one on a target", "11111111\r\n10520001\r\n10300041\r\n11111111\r\n", {false, true}},
      {"square of four",
       "1111111\r\n1000001\r\n1022001\r\n1022001\r\n1300001\r\n1111111\r\n",
       {true, true, true, true}},
      {"pair along no wall",
       "1111111\r\n1000001\r\n1022001\r\n1000001\r\n1300441\r\n1111111\r\n",
       {false, false}},
  };
  for (const auto& row : table) {
    const TBoard board = ParseMap(row.Map);
    EXPECT_EQ(LostBoxes(TLevelMap(board), board), row.Lost) << row.Name;
  }
}

TEST(Play, PositionsBeforePushesAreThoseUndoReaches) {
  TPlay play(test::GameLevel(5));
  const auto keys = Solution(5);
  for (const auto k : keys) play.Play(k);
  const std::vector<TPosition> before = play.PositionsBeforePushes();
  ASSERT_EQ(int(before.size()), play.Pushes());
  TPlay back = play;
  for (auto it = before.rbegin(); it != before.rend(); ++it) {
    while (back.Moves() > it->Moves) ASSERT_TRUE(back.Undo());
    EXPECT_EQ(back.Position(), *it);
  }
}

TEST(HintSearch, ResultArrivesThroughThePost) {
  test::TQueue queue;
  std::optional<THint> got;
  TPlay play(test::GameLevel(1));
  THintSearch search(RequestOf(play), queue.Poster(), [&](THint H) { got = std::move(H); });
  ASSERT_TRUE(queue.RunUntil([&] { return got.has_value(); }));
  EXPECT_EQ(got->Kind, THintKind::Push);
  EXPECT_EQ(got->Push, vkRight);
}

// Cancelled, a search reports nothing, even what it had already posted; the request was its own
// copy, so the play moved meanwhile is untouched.
TEST(HintSearch, ACancelledSearchNeverReports) {
  test::TQueue queue;
  bool reported = false;
  TPlay play(test::GameLevel(18));
  const TPlay before = play;
  {
    THintSearch search(
        RequestOf(play), queue.Poster(), [&](THint) { reported = true; },
        [&](double) { reported = true; });
    play.Play(vkLeft);  // a move: the window cancels the search
    search.Cancel();
  }
  queue.RunUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_FALSE(reported);
  TPlay expected = before;
  expected.Play(vkLeft);
  EXPECT_EQ(play, expected);
}

}  // namespace
}  // namespace tw
