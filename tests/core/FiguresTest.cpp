// The genre's figures of a path: box changes and pushing sessions beside moves and pushes.
#include <gtest/gtest.h>

#include "board/MoveNotation.h"
#include "collection/Collection.h"
#include "play/Figures.h"

namespace tw {
namespace {

TEST(PathFigures, BoxChangesAndSessionsAsTheGenreCountsThem) {
  TCollectionLevel level;
  level.Rows = {"#########", "#       #", "# $  $ .#", "#@     .#", "#########"};
  const TBoard board = CollectionBoard(level);
  const struct {
    const char* Moves;
    TPathFigures Figures;
  } cases[] = {
      {"", {0, 0, 0, 0}},        {"rr", {2, 0, 0, 0}}, {"uRR", {3, 2, 1, 1}},  // one box, one run
      {"uRRdrU", {6, 3, 1, 2}},   // the same box after a walk: a session, no change
      {"uRdrrrU", {7, 2, 2, 2}},  // another box
  };
  for (const auto& c : cases) {
    const TMovesPlay play = PlayMoves(board, c.Moves);
    ASSERT_EQ(play.Keys.size(), std::string(c.Moves).size()) << c.Moves << ": " << play.Error;
    EXPECT_EQ(PathFigures(board, play.Keys), c.Figures) << c.Moves;
  }
  // Keys that do not move (into the wall) are passed over.
  const std::vector<std::uint8_t> wall = {vkLeft, vkDown};
  EXPECT_EQ(PathFigures(board, wall), (TPathFigures{}));
  EXPECT_EQ(BoxChangesCaption({5, 2, 2, 1}), "box changes: 2");
  EXPECT_EQ(SessionsCaption({5, 2, 2, 1}), "sessions: 1");
}

}  // namespace
}  // namespace tw
