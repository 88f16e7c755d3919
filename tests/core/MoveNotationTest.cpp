// The move notation: letters in and out, with counts and broken lines, and played on a board.
#include <gtest/gtest.h>

#include "LevelBoards.h"
#include "board/MoveNotation.h"
#include "collection/Collection.h"

namespace tw {
namespace {

TEST(MoveNotation, TextReadsBackAsItsLettersWithCountsAndBrokenLines) {
  const struct {
    const char* Letters;
    bool RunLength;
    std::size_t Width;
    const char* Text;
  } cases[] = {
      {"", false, 0, ""},
      {"rrrUUl", false, 0, "rrrUUl"},
      {"rrrUUl", true, 0, "3r2Ul"},
      {"rrrrrrrrrrrrD", true, 0, "12rD"},
      {"lurdLURD", false, 3, "lur\ndLU\nRD"},
      {"rrrrrrrrrrrrDuu", true, 4, "12rD\n2u"},  // a count and its letter stay on one line
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatMoveText(c.Letters, c.RunLength, c.Width), c.Text) << c.Letters;
    // Empty letters are not parsed back, because empty text is refused as "no moves".
    if (*c.Letters) {
      EXPECT_EQ(ParseMoves(c.Text).Letters, c.Letters) << c.Text;
    }
  }
  // Wrapped anywhere by another program: blanks, CR LF, and a count split across a line end.
  EXPECT_EQ(ParseMoves(" 1\r\n2r d\n\tL").Letters, "rrrrrrrrrrrrdL");
}

TEST(MoveNotation, WhatIsNotMovesIsRefusedWithItsPlace) {
  const struct {
    const char* Text;
    const char* Error;
  } cases[] = {
      {"", "no moves"},
      {" \n ", "no moves"},
      {"rrx", "character 3, \"x\", is not a move"},
      {"rr\x01", "character 3, byte 1, is not a move"},
      {"3r2", "a count with no move after it at the end"},
      {"0r", "a count of 0 before character 2"},
      {"9999999r", "the count before character 7 is too large"},
      {"600000r600000l", "more than 1000000 moves"},
      {"(lr)", "character 1, \"(\", is not a move"},
  };
  // Refused text yields no letters at all, and LooksLikeMoves agrees. Positions are 1-based
  // characters, and a non-printing character is named by its byte value.
  for (const auto& c : cases) {
    const TParsedMoves m = ParseMoves(c.Text);
    EXPECT_EQ(m.Error, c.Error) << c.Text;
    EXPECT_TRUE(m.Letters.empty()) << c.Text;
    EXPECT_FALSE(LooksLikeMoves(c.Text)) << c.Text;
  }
  EXPECT_TRUE(LooksLikeMoves("3r2U\n"));
}

TEST(MoveNotation, PlayedOnTheBoardTheBoardDecidesAndSaysWhereItStops) {
  const TBoard b = test::Level({"#######", "#@ $ .#", "#######"});
  const struct {
    const char* Letters;
    bool Wins;
    int Moves, Pushes;
    std::size_t Mended;
    const char* Error;
  } cases[] = {
      {"rRR", true, 3, 2, 0, ""},
      {"rrr", true, 3, 2, 2, ""},  // pushes written as steps: mended, not refused
      {"RRR", true, 3, 2, 1, ""},
      {"l", false, 0, 0, 0, "move 1 walks into a wall"},
      {"rRRR", false, 3, 2, 0, "the level is won at move 3, before the last"},
      {"rR", false, 2, 1, 0, "the moves end before the level is won"},
  };
  for (const auto& c : cases) {
    // Only the board decides. With "RRR", the first push finds no box and is mended to a step;
    // with "rRRR", the level is won at move 3 and the fourth letter is refused.
    const TMovesPlay p = PlayMoves(b, c.Letters);
    EXPECT_EQ(p.Wins, c.Wins) << c.Letters;
    EXPECT_EQ(int(p.Keys.size()), c.Moves) << c.Letters;
    EXPECT_EQ(p.Pushes, c.Pushes) << c.Letters;
    EXPECT_EQ(p.Mended, c.Mended) << c.Letters;
    EXPECT_EQ(p.Error, c.Error) << c.Letters;
  }
  const TBoard twoBoxes = test::Level({"#######", "#@$$ .#", "#    .#", "#######"});
  // In this level the second box stands right behind the first, so the first push is refused.
  EXPECT_EQ(PlayMoves(twoBoxes, "R").Error, "move 1 pushes a box into a wall or another box");
}

}  // namespace
}  // namespace tw
