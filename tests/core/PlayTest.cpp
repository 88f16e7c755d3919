// The play value: copied and compared like any value, stepping back and forth through the
// positions it went through, and the judge's play that keeps nothing it does not need.
#include <gtest/gtest.h>

#include "board/MapText.h"
#include "play/Play.h"

using namespace tw;

namespace {

constexpr std::uint16_t L = vkLeft, U = vkUp, R = vkRight, D = vkDown;

TPlay PlayOf(const std::string& Map, std::initializer_list<std::uint16_t> Keys) {
  TPlay p(ParseMap(Map));
  for (std::uint16_t k : Keys) p.Play(k);
  return p;
}

TEST(Play, UndoAndRedoStepThroughTheSamePositionsAsPlaying) {
  const std::string map = "1111111\n1300201\n1004001\n1111111";
  std::vector<TPosition> seen;
  TPlay p(ParseMap(map));
  seen.push_back(p.Position());
  for (std::uint16_t k : {R, R, R, D, L, L, L, L}) {  // steps, a push, a wall refused at the end
    p.Play(k);
    if (seen.back() != p.Position()) seen.push_back(p.Position());
  }
  ASSERT_EQ(p.Moves(), int(seen.size()) - 1);
  const TPlay copy = p;
  for (std::size_t i = seen.size() - 1; i > 0; --i) {
    ASSERT_TRUE(p.Undo());
    EXPECT_EQ(p.Position(), seen[i - 1]) << "back to position " << i - 1;
  }
  EXPECT_FALSE(p.Undo());
  EXPECT_TRUE(p.Recording().Bytes().empty());
  EXPECT_NE(p, copy) << "the copy kept its own positions";
  while (p.Redo()) {
  }
  EXPECT_EQ(p.Position(), seen.back());
  EXPECT_EQ(p.Recording().Bytes(), copy.Recording().Bytes());
  EXPECT_EQ(p, copy);
  p.Undo();
  p.Play(U);
  EXPECT_FALSE(p.CanRedo()) << "a new move forgets what could be redone";
}

TEST(Play, TwoBoxesOnOneCellComeBackExactly) {
  // A map read over another can put two boxes on one cell; the pushed one is the first.
  TBoard b = ParseMap("111111\n132001\n111111");
  b.ApplyMapChar('2', 2, 1);
  TPlay p(b);
  const TPosition before = p.Position();
  p.Play(R);
  const TPosition after = p.Position();
  ASSERT_EQ(after.Board.Boxes()[0], (TCellPos{3, 1}));
  p.Undo();
  EXPECT_EQ(p.Position(), before);
  p.Redo();
  EXPECT_EQ(p.Position(), after);
}

TEST(Play, AnOpenedRecordingAndAReplayLeaveNothingToTakeBack) {
  TPlay p = PlayOf("1111111\n1300001\n1111111", {R});
  p.OpenRecording({R, R});
  EXPECT_FALSE(p.CanUndo());
  ASSERT_EQ(p.NextRecordedKey(), std::optional<std::uint8_t>(R));
  p.Play(L);  // written where the replay reads
  EXPECT_EQ(p.Recording().Bytes(), (std::vector<std::uint8_t>{R, L}));
  EXPECT_FALSE(p.Undo()) << "the move was made inside the recording";
  p.Play(R);  // past its end: appended, and undoable
  EXPECT_TRUE(p.Undo());
  EXPECT_EQ(p.Follow(R).Kind, TMoveKind::Stepped);
  EXPECT_FALSE(p.CanRedo()) << "a replayed move is no step of the history";
  EXPECT_EQ(p.Moves(), 2) << "and is not counted";
}

TEST(Play, TheJudgeCountsButKeepsNoRecordingOrWayBack) {
  TPlay p(ParseMap("11111\n13241\n11111"), TPlay::TMode::Judge);
  EXPECT_TRUE(p.Play(R).Wins());
  EXPECT_EQ(p.Moves(), 1);
  EXPECT_EQ(p.Pushes(), 1);
  EXPECT_TRUE(p.Recording().Bytes().empty());
  EXPECT_FALSE(p.Undo());
}

}  // namespace
