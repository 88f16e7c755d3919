// The searches behind the mouse: walking to a cell, and taking a box to a cell.
#include <gtest/gtest.h>

#include "board/MapText.h"
#include "board/Paths.h"

using namespace tw;

namespace {

// Maps each key to a letter by its offset from vkLeft, which relies on left, up, right and down
// being consecutive codes in that order. A missing path reads "none", and an empty one reads "".
std::string Letters(const std::optional<std::vector<std::uint8_t>>& Keys) {
  if (!Keys) return "none";
  std::string s;
  for (std::uint8_t k : *Keys) s += "LURD"[k - vkLeft];
  return s;
}

TEST(Paths, TheShortestWalkGoesRoundBoxesAndWalls) {
  const struct {
    const char* Name;
    const char* Map;
    TCellPos To;
    const char* Keys;
  } cases[] = {
      {"straight on", "111111\n130001\n111111", {4, 1}, "RRR"},
      {"round a box", "111111\n132001\n100001\n111111", {3, 1}, "DRRU"},
      {"onto a target", "11111\n13041\n11111", {3, 1}, "RR"},
      {"where it stands", "1111\n1301\n1111", {1, 1}, ""},
      {"not into a wall", "1111\n1301\n1111", {0, 1}, "none"},
      {"not onto a box", "11111\n13201\n11111", {2, 1}, "none"},
      {"not behind a box", "11111\n13201\n11111", {3, 1}, "none"},
      {"not off the grid", "1111\n1301\n1111", {40, 1}, "none"},
  };
  for (const auto& c : cases) {
    const TBoard b = ParseMap(c.Map);
    // Maps are digit texts. The walk goes round boxes and walls by the fewest steps: in "round a
    // box", the box at (2,1) forces down, right, right, up. A wall, a box, a cell behind a box, or
    // a cell off the grid gives no path.
    EXPECT_EQ(Letters(WalkPath(b, c.To)), c.Keys) << c.Name;
  }
}

TEST(Paths, ABoxGoesWithFewestPushesThenFewestMoves) {
  const struct {
    const char* Name;
    const char* Map;
    TCellPos From, To;
    const char* Keys;
  } cases[] = {
      {"one push", "111111\n132001\n111111", {2, 1}, {3, 1}, "R"},
      {"pushed on from where the player stands",
       "1111111\n1002301\n1000001\n1111111",
       {3, 1},
       {1, 1},
       "LL"},
      {"the player walks round to push it back",
       "1111111\n1032001\n1000001\n1111111",
       {3, 1},
       {4, 1},
       "R"},
      {"round the box to push the other way",
       "1111111\n1003201\n1000001\n1111111",
       {4, 1},
       {2, 1},
       "DRRULL"},
      {"round a corner", "111111\n130001\n102001\n100001\n111111", {2, 2}, {3, 3}, "RDLDR"},
      {"not into a corner it cannot leave", "11111\n13001\n10201\n11111", {2, 2}, {1, 1}, "none"},
      {"not through another box", "1111111\n1322001\n1111111", {2, 1}, {4, 1}, "none"},
      {"where it stands", "11111\n13201\n11111", {2, 1}, {2, 1}, ""},
      {"no box there", "11111\n13201\n11111", {3, 1}, {3, 1}, "none"},
  };
  for (const auto& c : cases) {
    const TBoard b = ParseMap(c.Map);
    // Paths are chosen by fewest pushes, then fewest moves. In "round the box to push the other
    // way", the player walks D R R U to stand east of the box and then pushes it twice with L L.
    const auto keys = BoxPath(b, c.From, c.To);
    EXPECT_EQ(Letters(keys), c.Keys) << c.Name;
    // A non-empty path is replayed with the board's own ApplyKey: every key must move and the box
    // must end on To.
    if (keys && !keys->empty()) {  // and the rules agree
      TBoard after = b;
      for (std::uint8_t k : *keys) ASSERT_TRUE(after.ApplyKey(k).Moved()) << c.Name;
      EXPECT_GE(after.FindBox(c.To), 0) << c.Name;
    }
  }
}

}  // namespace
