// Boxes placed in a drawn room by pulling them back from its targets.
#include <gtest/gtest.h>

#include "editor/PlaceBoxes.h"
#include "play/Replay.h"
#include "solve/Solver.h"

namespace tw {
namespace {

TCollectionLevel Room(std::initializer_list<const char*> Rows) {
  TCollectionLevel l;
  l.Title = "Room";
  for (const char* r : Rows) l.Rows.emplace_back(r);
  return l;
}

// The start found can be won, has its boxes off their targets, and comes back the same for the
// same seed; a room with no target gets none.
TEST(PlaceBoxes, AStartPulledBackFromTheTargetsThatCanBeWon) {
  const TCollectionLevel room = Room(
      {"#########", "#@      #", "# ## ## #", "#  .  . #", "# ##.## #", "#       #", "#########"});
  const std::optional<TPlacement> placed = PlaceBoxes(room, 7, 20);
  ASSERT_TRUE(placed.has_value());
  EXPECT_EQ(placed->Level.Boxes(), 3);
  EXPECT_EQ(placed->Level.Title, "Room");
  const TCollection read = ParseCollection(FormatLevel(placed->Level));
  ASSERT_EQ(read.Levels.size(), 1u) << "a level the reader takes";
  EXPECT_TRUE(ReplayRecording(CollectionBoard(placed->Level), placed->Keys, false)
                  .WinsExactly(placed->Keys.size()))
      << "its solution wins on it";
  EXPECT_GE(placed->Figures.BoxChanges, 3);
  EXPECT_EQ(PlaceBoxes(room, 7, 20)->Level, placed->Level);
  EXPECT_FALSE(PlaceBoxes(Room({"#####", "#@  #", "#####"}), 7, 5).has_value());
}

}  // namespace
}  // namespace tw
