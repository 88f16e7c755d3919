// The player's bests: the file's reader and writer, and which result counts as better.
#include <gtest/gtest.h>

#include "TestUtil.h"
#include "board/MapText.h"
#include "progress/Bests.h"

using namespace tw;

namespace {

TEST(Bests, ReadBackWhatIsWritten) {
  TBests some;
  some.Record(1, {3, 2});
  some.Record(21, {999999, 0});
  some.Record(7, {41, 9});
  for (const TBests& b : {TBests{}, some}) {
    EXPECT_EQ(TBests::Parse(b.Format()), b);
  }
  EXPECT_EQ(some.Format(), "1 3 2\n7 41 9\n21 999999 0\n");
}

TEST(Bests, GarbageAndDamagedLinesArePassedOver) {
  const struct {
    const char* Text;
    const char* Kept;  // what is read, formatted
  } cases[] = {
      {"", ""},
      {"3 41 9\r\n", "3 41 9\n"},
      {"3 41 9", "3 41 9\n"},  // cut before its line end
      {"3 41", ""},            // cut in the middle
      {"0 5 1\n22 5 1\n-1 5 1\n", ""},
      {"3 0 0\n3 5 6\n3 1000000 1\n", ""},  // no moves, more pushes than moves, too many
      {"3 41 9 x\n3 4x 1\nbest 3\n\x00\xff\n", ""},
      {"3 41 9\n3 40 12\n3 40 11\n", "3 40 11\n"},  // the best of several lines
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TBests::Parse(c.Text).Format(), c.Kept) << c.Text;
  }
}

TEST(Bests, FewerMovesThenFewerPushesIsBetter) {
  TBests b;
  EXPECT_TRUE(b.Record(5, {40, 10}));
  EXPECT_FALSE(b.Record(5, {41, 1}));
  EXPECT_FALSE(b.Record(5, {40, 10}));
  EXPECT_TRUE(b.Record(5, {40, 9}));
  EXPECT_TRUE(b.Record(5, {39, 20}));
  EXPECT_EQ(b.Of(5), (TBest{39, 20}));
  EXPECT_FALSE(b.Record(0, {1, 0}));
  EXPECT_FALSE(b.Record(6, {0, 0})) << "no level is won in no move";
  EXPECT_FALSE(b.Of(22).has_value());
}

TEST(Bests, TheFileSurvivesAndAMissingOrForeignOneGivesNoBests) {
  test::TempDir dir;
  const std::string file = dir.File(kBestsFileName);
  EXPECT_EQ(ReadBestsFile(file), TBests{});
  TBests b;
  b.Record(2, {22, 12});
  WriteBestsFile(file, b);
  EXPECT_EQ(ReadBestsFile(file), b);
  dir.Write(kBestsFileName, std::string(kMaxBestsBytes + 1, '1'));
  EXPECT_EQ(ReadBestsFile(file), TBests{}) << "too large";
  dir.Write(kBestsFileName, "2 22 12\n2 2");
  EXPECT_EQ(ReadBestsFile(file).Of(2), (TBest{22, 12})) << "truncated";
}

// Only a result the level's own recording proves is a best.
TEST(Bests, ARecordingMustWinFromTheStartWithTheMovesCounted) {
  const TBoard start = ParseMap("1111111\n1302041\n1111111");  // a step, then two pushes
  constexpr std::uint8_t R = vkRight, L = vkLeft, C = vkC;
  struct Case {
    const char* Name;
    std::vector<std::uint8_t> Recording;
    int Moves;  // as the game counted them
    std::optional<TBest> Best;
  } cases[] = {
      {"the winning path", {R, R, R}, 3, TBest{3, 2}},
      {"a detour", {R, L, R, R, R}, 5, TBest{5, 2}},
      {"fewer moves counted than recorded (a watched replay)", {R, R, R}, 2, std::nullopt},
      {"a recording that won before its end", {R, R, R, L}, 4, std::nullopt},
      {"the completion key", {C}, 1, std::nullopt},
      {"not won", {R}, 1, std::nullopt},
      {"nothing recorded", {}, 0, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ProvenBest(start, c.Recording, c.Moves), c.Best) << c.Name;
}

}  // namespace
