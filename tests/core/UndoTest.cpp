// Taking moves back and making them again, the push counter, and the cells where a box is lost.
#include <gtest/gtest.h>

#include <random>

#include "GameFixture.h"
#include "board/MapText.h"

using namespace tw;
using tw::test::GameFixture;

namespace {

constexpr std::uint16_t L = vkLeft, U = vkUp, R = vkRight, D = vkDown;

std::string Letters(const std::vector<std::uint8_t>& Bytes) {
  std::string s;
  for (std::uint8_t b : Bytes) s += b == L ? 'L' : b == U ? 'U' : b == R ? 'R' : b == D ? 'D' : '?';
  return s;
}

// The board a recording gives from the level's start.
TBoard Replayed(const std::string& Map, const std::vector<std::uint8_t>& Bytes) {
  TBoard b = ParseMap(Map);
  for (std::uint8_t k : Bytes) b.ApplyKey(k);
  return b;
}

TEST(Undo, TakesBackAMoveWithItsPushAndRedoMakesItAgain) {
  GameFixture f;
  const std::string map = "1111111\n1300201\n1111111";  // the player, two floors, a box
  f.Load(map);
  f.Keys({R, R, R});  // two steps, one push
  EXPECT_EQ(f.View.Moves, "moves: 3");
  EXPECT_EQ(f.View.Pushes, "pushes: 1");
  f.Player.Played.clear();

  ASSERT_TRUE(f.Game->Undo());
  EXPECT_EQ(f.Player.PlayedText(0), tw::test::kBoxSound) << "a push sounds as a push";
  EXPECT_EQ(Letters(f.Game->Recording()->Bytes()), "RR");
  EXPECT_EQ(f.View.Moves, "moves: 2");
  EXPECT_EQ(f.View.Pushes, "pushes: 0");
  EXPECT_EQ(f.Game->Boxes()[0]->PosX(), 4) << "the box figure went back";
  EXPECT_EQ(f.Game->Keeper()->PosX(), 3);
  EXPECT_EQ(f.Game->Cell(4, 1), ccBox);
  EXPECT_EQ(f.Game->Cell(5, 1), ccFloor);

  ASSERT_TRUE(f.Game->Undo());
  EXPECT_EQ(f.Player.PlayedText(1), tw::test::kStepSound);
  EXPECT_EQ(f.Game->Board(), Replayed(map, f.Game->Recording()->Bytes()));

  f.Game->Redo();
  f.Game->Redo();
  EXPECT_EQ(Letters(f.Game->Recording()->Bytes()), "RRR");
  EXPECT_EQ(f.Game->PushCount(), 1);
  EXPECT_FALSE(f.Game->CanRedo());
  EXPECT_EQ(f.Game->Board(), Replayed(map, f.Game->Recording()->Bytes()));

  // A new move clears what could be redone.
  f.Game->Undo();
  f.Keys({L});
  EXPECT_FALSE(f.Game->CanRedo());
  EXPECT_EQ(Letters(f.Game->Recording()->Bytes()), "RRL");
}

TEST(Undo, RedoOfTheWinningMoveWins) {
  GameFixture f;
  f.Load("11111\n13241\n11111");
  f.Keys({R});
  ASSERT_TRUE(f.Game->Undo());
  EXPECT_TRUE(f.Game->Redo().Won);
}

TEST(Undo, NothingToTakeBackBeforeAStartDuringAReplayOrInsideAnOpenedRecording) {
  GameFixture f;
  EXPECT_FALSE(f.Game->Undo()) << "before the first level start";
  f.Load("1111111\n1300021\n1111111");
  EXPECT_FALSE(f.Game->Undo()) << "no move yet";
  f.Keys({R});
  f.Game->SetReplaying(true);
  EXPECT_FALSE(f.Game->Undo()) << "during a replay tick";
  f.Game->SetReplaying(false);

  // An opened recording with bytes left to replay: neither undo nor redo, not even of a move
  // made meanwhile.
  f.Game->ReplaceRecording({R, R});
  EXPECT_FALSE(f.Game->CanUndo());
  std::uint8_t key = 0;
  ASSERT_TRUE(f.Game->ReadRecordedKey(key));
  f.Keys({L});
  EXPECT_FALSE(f.Game->Undo());
  EXPECT_EQ(f.Game->MoveCount(), 2);
}

TEST(Undo, ARestartIsTakenBackUntilTheNextMove) {
  GameFixture f;
  const std::string map = "1111111\n1300201\n1111111";
  f.Load(map);
  f.Keys({R, R, R});  // the box pushed one cell
  const TPosition before = f.Game->Play().Position();
  f.Game->StartLevel(1);  // F5: the level again from its start
  EXPECT_EQ(f.View.Moves, "moves: 0");
  ASSERT_TRUE(f.Game->CanUndo());
  ASSERT_TRUE(f.Game->Undo());
  EXPECT_EQ(f.Game->Play().Position(), before);
  EXPECT_EQ(Letters(f.Game->Recording()->Bytes()), "RRR");
  EXPECT_EQ(f.View.Moves, "moves: 3");
  EXPECT_EQ(f.Game->Boxes()[0]->PosX(), 5) << "the figures follow";
  EXPECT_EQ(f.Game->Keeper()->PosX(), 4);
  EXPECT_EQ(f.Game->Keeper()->Facing(), R) << "facing the way he last went";
  ASSERT_TRUE(f.Game->Undo()) << "and the moves before it come back one by one";
  EXPECT_EQ(f.Game->Boxes()[0]->PosX(), 4);

  f.Game->StartLevel(1);
  f.Keys({R});
  ASSERT_TRUE(f.Game->Undo());
  EXPECT_FALSE(f.Game->Undo()) << "a move after the restart forgets the play before it";
  EXPECT_EQ(f.Game->MoveCount(), 0);

  f.Game->StartLevel(1);
  EXPECT_FALSE(f.Game->Undo()) << "a restart with no move made throws nothing away";
}

// Back to a saved position: one step, which undo takes back to the play from before it; the
// moves that led to the saved position are undone one by one after that.
TEST(Undo, GoingToASavedPathIsOneStep) {
  GameFixture f;
  const std::string map = "11111111\n13002001\n11111111";
  f.Load(map);
  f.Keys({R, R});  // the position saved: the player beside the box
  const std::vector<std::uint8_t> saved = {R, R};
  f.Keys({R, R, L});  // the box pushed on, one step back
  const TPosition before = f.Game->Play().Position();
  ASSERT_TRUE(f.Game->GoToPath(saved));
  EXPECT_EQ(f.View.Moves, "moves: 2");
  EXPECT_EQ(f.Game->Boxes()[0]->PosX(), 4) << "the figures follow";
  EXPECT_EQ(Letters(f.Game->Recording()->Bytes()), "RR");
  ASSERT_TRUE(f.Game->Undo());
  EXPECT_EQ(f.Game->Play().Position(), before) << "one undo: where play stood";
  ASSERT_TRUE(f.Game->GoToPath(saved));
  f.Keys({R});
  ASSERT_TRUE(f.Game->Undo());
  ASSERT_TRUE(f.Game->Undo()) << "after a move, undo steps through the saved path";
  EXPECT_EQ(f.View.Moves, "moves: 1");
  // A path with a move that cannot be made changes nothing.
  const TPosition now = f.Game->Play().Position();
  EXPECT_FALSE(f.Game->GoToPath(std::vector<std::uint8_t>{L, L}));
  EXPECT_FALSE(f.Game->GoToPath(std::vector<std::uint8_t>{R, R, R, R, R}));
  EXPECT_EQ(f.Game->Play().Position(), now);
}

TEST(Undo, AGestureIsTakenBackAndMadeAgainWhole) {
  GameFixture f;
  f.Load("11111111\n13000201\n11111111");
  f.Keys({R});
  // A walk of three steps, the last a push, as the mouse makes it.
  f.Game->PlayKey(R);
  f.Game->PlayKey(R, true);
  f.Game->PlayKey(R, true);
  f.Game->PlayKey(L);
  EXPECT_EQ(Letters(f.Game->Recording()->Bytes()), "RRRRL") << "every step recorded";
  ASSERT_TRUE(f.Game->Undo());
  EXPECT_EQ(f.Game->MoveCount(), 4);
  ASSERT_TRUE(f.Game->Undo());
  EXPECT_EQ(f.Game->MoveCount(), 1) << "the walk in one";
  EXPECT_EQ(f.Game->PushCount(), 0);
  f.Game->Redo();
  EXPECT_EQ(f.Game->MoveCount(), 4);
  EXPECT_EQ(f.Game->PushCount(), 1);
  EXPECT_EQ(f.Game->Boxes()[0]->PosX(), 6);
}

TEST(Undo, AnyMovesAndUndosLeaveTheBoardTheRecordingGives) {
  const char* maps[] = {
      "11111111\n10000001\n10242401\n10030001\n10242401\n10000001\n11111111",
      "1111111\n1000001\n1022201\n1044401\n1003001\n1111111",
      "111111\n140001\n102201\n100341\n111111",
  };
  std::mt19937 random(15);
  for (const char* map : maps) {
    GameFixture f;
    f.Load(map);
    for (int step = 0; step < 3000; ++step) {
      const unsigned pick = random() % 10;
      if (pick < 6) {
        std::uint16_t key = std::uint16_t(L + random() % 4);
        if (f.Game->PlayKey(key).Won) break;
      } else if (pick < 9) {
        f.Game->Undo();
      } else {
        if (f.Game->Redo().Won) break;
      }
      const auto& bytes = f.Game->Recording()->Bytes();
      ASSERT_EQ(f.Game->Board(), Replayed(map, bytes)) << map << " at step " << step;
      ASSERT_EQ(f.Game->MoveCount(), int(bytes.size()));
      const TBoard& b = f.Game->Board();
      ASSERT_EQ(f.Game->Keeper()->PosX(), b.Player().X);
      ASSERT_EQ(f.Game->Keeper()->PosY(), b.Player().Y);
      for (std::size_t i = 0; i < b.Boxes().size(); ++i) {
        ASSERT_EQ(f.Game->Boxes()[i]->PosX(), b.Boxes()[i].X);
        ASSERT_EQ(f.Game->Boxes()[i]->PosY(), b.Boxes()[i].Y);
      }
    }
  }
}

TEST(DeadSquares, CornersAndWallsWithoutATargetAreDead) {
  const struct {
    const char* Name;
    const char* Map;
    const char* Dead;  // per row of the map, "x" where a box is lost
  } cases[] = {
      {"walls with no target along them", "111111\n100001\n100401\n100001\n111111",
       "......\n.xxxx.\n.x..x.\n.xxxx.\n......"},
      {"a wall with no target along it", "1111111\n1000001\n1000001\n1004001\n1111111",
       ".......\n.xxxxx.\n.x...x.\n.x...x.\n......."},
      {"a target in a corner keeps its two walls alive", "11111\n14001\n10001\n10001\n11111",
       ".....\n...x.\n...x.\n.xxx.\n....."},
      {"a corridor a box cannot be pushed out of", "1111111\n1400001\n1110111\n1110111\n1111111",
       ".......\n.....x.\n.......\n...x...\n......."},
  };
  for (const auto& c : cases) {
    const TBoard board = ParseMap(c.Map);
    const std::vector<bool> dead = DeadSquares(board);
    std::string seen;
    int y = 0, x = 0;
    for (const char* p = c.Map; *p; ++p) {
      if (*p == '\n') {
        seen += '\n';
        ++y, x = 0;
        continue;
      }
      seen += dead[std::size_t(CellIndex(x, y))] ? 'x' : '.';
      ++x;
    }
    EXPECT_EQ(seen, c.Dead) << c.Name;
  }
}

}  // namespace
