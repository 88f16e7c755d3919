// Every win kept: the best by moves, the best by pushes and the last ten of each level, in a
// file that reads back as it was written and survives damage.
#include <gtest/gtest.h>

#include "progress/Wins.h"

namespace tw {
namespace {

TWin Win(int Moves, int Pushes, bool Hints = false, const char* Date = "2026-12-13") {
  return {{Moves, Pushes, Pushes > 0 ? 1 : 0, Pushes > 0 ? 1 : 0}, Date, Hints};
}

// A hint's win is kept and sets no best; a better win replaces the best it beats and only
// that one, and the victory dialog's line says what fell and from what.
TEST(Wins, ABetterWinReplacesTheRightBestAndAHintsWinNone) {
  TWins wins;
  const std::string key = GameLevelKey(7);
  const struct {
    TWin Win;
    const char* Said;
    int ByMoves, ByPushes;  // the moves of the best by moves, the pushes of the best by pushes
  } steps[] = {
      {Win(80, 20, true), "", 0, 0},  // with hints: kept, no best
      {Win(73, 19), "", 73, 19},      // the first best: nothing fell
      {Win(75, 18), "New best: 18 pushes (was 19)", 73, 18},
      {Win(59, 21), "New best: 59 moves (was 73)", 59, 18},
      {Win(50, 17), "New best: 50 moves (was 59), 17 pushes (was 18)", 50, 17},
      {Win(50, 16), "New best: 16 pushes (was 17)", 50, 16},
      {Win(49, 16, true), "", 50, 16},  // better, but with hints
      {Win(60, 30), "", 50, 16},
  };
  for (const auto& s : steps) {
    const TFallenBests fallen = wins.Record(key, s.Win);
    EXPECT_EQ(FallenBestsText(fallen, s.Win.Figures), s.Said) << s.Win.Figures.Moves;
    const TLevelWins* level = wins.Of(key);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->ByMoves ? level->ByMoves->Figures.Moves : 0, s.ByMoves);
    EXPECT_EQ(level->ByPushes ? level->ByPushes->Figures.Pushes : 0, s.ByPushes);
  }
  EXPECT_EQ(wins.Of(key)->Last.size(), std::size(steps));
  EXPECT_TRUE(wins.Of(key)->Last[0].Hints);
  EXPECT_EQ(BestsText(wins.Of(key)), "best: 50 moves, 16 pushes");
  wins.Record(key, Win(45, 20));
  EXPECT_EQ(BestsText(wins.Of(key)), "best: 45 moves, 20 pushes; fewest pushes: 16 (50 moves)");
  EXPECT_EQ(BestsText(wins.Of("level 8")), "");
  // Same moves, fewer pushes: both counts are named.
  TWins tie;
  tie.Record("k", Win(10, 5));
  const TFallenBests fallen = tie.Record("k", Win(10, 4));
  EXPECT_EQ(FallenBestsText(fallen, Win(10, 4).Figures), "New best: 4 pushes (was 5)");
}

TEST(Wins, TheFileReadsBackAndKeepsTheLastTen) {
  TWins wins;
  for (int i = 0; i < 14; ++i) wins.Record(GameLevelKey(3), Win(40 + i, 10, i % 3 == 0));
  wins.Record("#####|#@$.#|#####", Win(3, 1));
  const TWins again = TWins::Parse(wins.Format());
  EXPECT_EQ(again, wins);
  ASSERT_EQ(again.Of(GameLevelKey(3))->Last.size(), kLastWinsKept);
  EXPECT_EQ(again.Of(GameLevelKey(3))->Last.front().Figures.Moves, 44);
  EXPECT_EQ(again.Of(GameLevelKey(3))->ByMoves->Figures.Moves, 41) << "40 was made with hints";
}

TEST(Wins, DamagedLinesArePassedOver) {
  const std::string good = "level 1\tmoves\t10\t4\t2\t2\t2026-12-13\town\n";
  const struct {
    const char* Name;
    std::string Line;
  } bad[] = {
      {"more pushes than moves", "level 1\tlast\t3\t4\t1\t1\t2026-12-13\town\n"},
      {"no moves", "level 1\tlast\t0\t0\t0\t0\t2026-12-13\town\n"},
      {"a word for a count", "level 1\tlast\tten\t4\t2\t2\t2026-12-13\town\n"},
      {"a bad date", "level 1\tlast\t10\t4\t2\t2\t13.12.2026\town\n"},
      {"neither own nor hints", "level 1\tlast\t10\t4\t2\t2\t2026-12-13\tmine\n"},
      {"a best made with hints", "level 1\tpushes\t10\t4\t2\t2\t2026-12-13\thints\n"},
      {"a field too many", "level 1\tlast\t10\t4\t2\t2\t2026-12-13\town\tx\n"},
      {"an unknown kind", "level 1\tworst\t10\t4\t2\t2\t2026-12-13\town\n"},
      {"no key", "\tlast\t10\t4\t2\t2\t2026-12-13\town\n"},
      {"binary", std::string("\0\xff\t\n", 4)},
  };
  const TWins expected = TWins::Parse(good);
  ASSERT_NE(expected.Of("level 1"), nullptr);
  for (const auto& b : bad) {
    EXPECT_EQ(TWins::Parse(good + b.Line), expected) << b.Name;
    EXPECT_EQ(TWins::Parse(b.Line + good), expected) << b.Name;
  }
}

}  // namespace
}  // namespace tw
