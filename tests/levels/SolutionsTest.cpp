// Every committed recording wins its level through the game's own rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "LevelFile.h"
#include "board/Types.h"
#include "support/FileUtil.h"

using namespace tw;

namespace {

const std::string kData = std::string(TW_SOURCE_DIR) + "/data/";

TEST(Levels, EachCommittedRecordingWinsItsLevel) {
  for (int k = 1; k <= 21; ++k) {
    const std::string n = ZeroPad(k, 2);
    const auto map = ReadFileBytes(kData + "map/" + n + ".map", 1 << 20);
    const auto moves = ReadFileBytes(kData + "solutions/" + n + ".wvr", 1 << 20);
    const std::string text(map.begin(), map.end());
    const levels::TLevelCheck check = levels::CheckLevel(text);
    EXPECT_TRUE(check.Errors.empty()) << n << ": " << (check.Errors.empty() ? "" : check.Errors[0]);
    std::string why;
    EXPECT_TRUE(levels::ReplayWins(text, moves, &why)) << n << ": " << why;
  }
}

// The shape a shipped level keeps: drawn in the middle of the playfield, no wall that touches
// no floor the player can reach, and at most a third of its boxes home at the start.
std::string ShapeFault(const levels::TLevelCheck& check) {
  const levels::TPuzzle& p = check.Puzzle;
  const std::vector<bool>& inside = check.Inside;
  const int w = p.W, h = p.H;
  int left = w, right = -1, top = h, bottom = -1;
  for (int c = 0; c < kGridCells; ++c) {
    if (!p.Wall[std::size_t(c)]) continue;
    const int x = CellX(c), y = CellY(c);
    left = std::min(left, x), right = std::max(right, x);
    top = std::min(top, y), bottom = std::max(bottom, y);
    bool serves = false;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        serves = serves ||
                 (nx >= 0 && ny >= 0 && nx < w && ny < h && inside[std::size_t(CellIndex(nx, ny))]);
      }
    }
    if (!serves)
      return "a wall at " + std::to_string(x) + "," + std::to_string(y) + " serves nothing";
  }
  if (std::abs(left - (w - 1 - right)) > 1) return "not centred across";
  if (std::abs(top - (h - 1 - bottom)) > 1) return "not centred down";
  std::size_t home = 0;
  for (const int b : p.Boxes) home += p.Target[std::size_t(b)];
  if (home * 3 > p.Boxes.size()) return std::to_string(home) + " boxes start on targets";
  return "";
}

TEST(Levels, EachLevelIsCentredWithoutStubsAndStartsFarFromHome) {
  for (int k = 1; k <= 21; ++k) {
    const std::string n = ZeroPad(k, 2);
    const auto map = ReadFileBytes(kData + "map/" + n + ".map", 1 << 20);
    const levels::TLevelCheck check = levels::CheckLevel(std::string(map.begin(), map.end()));
    ASSERT_TRUE(check.Errors.empty()) << n;
    EXPECT_EQ(ShapeFault(check), "") << n;
  }
  // The faults it finds, on small maps: a stub, a room off centre, too many boxes home.
  const struct {
    const char* Map;
    const char* Fault;
  } cases[] = {
      {"11111\n13241\n11111\n1", "serves nothing"},
      {"11111\n13241\n11111", "not centred across"},
      {"\n\n\n\n\n\n\n\n\n0000000000001111111\n0000000000001320541\n0000000000001111111",
       "1 boxes start on targets"},
  };
  for (const auto& c : cases) {
    const auto check = levels::CheckLevel(c.Map);
    ASSERT_TRUE(check.Errors.empty()) << c.Map;
    EXPECT_NE(ShapeFault(check).find(c.Fault), std::string::npos)
        << c.Map << " -> " << ShapeFault(check);
  }
}

TEST(Levels, TheCheckerRefusesBrokenMaps) {
  const struct {
    const char* Map;
    const char* Error;
  } cases[] = {
      {"1111\n1321\n1111", "boxes but"},
      {"11111\n13241\n11111\n3", "exactly one player"},
      {"11111\n10241\n11111", "exactly one player"},
      {"1111111\n1302041\n1000001", "not enclosed"},
      {"111111\n132x41\n111111", "character other than 0-5"},
      {"111111111111111111111111111111111\n132411\n111111", "longer than 32"},
  };
  for (const auto& c : cases) {
    const auto check = levels::CheckLevel(c.Map);
    std::string all;
    for (const auto& e : check.Errors) all += e + ";";
    EXPECT_NE(all.find(c.Error), std::string::npos) << c.Map << " -> " << all;
  }
  std::string why;
  EXPECT_FALSE(levels::ReplayWins("11111\n13241\n11111", {38, 39}, &why));
  EXPECT_NE(why.find("refused"), std::string::npos) << why;
  EXPECT_FALSE(levels::ReplayWins("111111\n132041\n111111", {39}, &why));
  EXPECT_NE(why.find("does not win"), std::string::npos) << why;
}

}  // namespace

namespace {

// A puzzle drawn in the common notation: # wall, $ box, . target, @ player.
levels::TPuzzle Drawn(std::initializer_list<std::string_view> Rows) {
  levels::TPuzzle p;
  p.H = int(Rows.size());
  for (const auto r : Rows) p.W = std::max(p.W, int(r.size()));
  p.Wall.assign(std::size_t(kGridCells), false);
  p.Target.assign(p.Wall.size(), false);
  int y = 0;
  for (const auto r : Rows) {
    for (int x = 0; x < int(r.size()); ++x) {
      const int c = CellIndex(x, y);
      if (r[std::size_t(x)] == '#') p.Wall[std::size_t(c)] = true;
      if (r[std::size_t(x)] == '.') p.Target[std::size_t(c)] = true;
      if (r[std::size_t(x)] == '$') p.Boxes.push_back(c);
      if (r[std::size_t(x)] == '@') p.Player = c;
    }
    ++y;
  }
  return p;
}

TEST(Levels, PushFiguresCountLinesChangesAndTheFirstPush) {
  const levels::TPuzzle p = Drawn({"#########",  //
                                   "#       #",  //
                                   "#@$   $.#",  //
                                   "#      .#",  //
                                   "#########"});
  const struct {
    const char* Moves;
    int Lines, Changes, FirstFrom;  // Lines -1: refused
  } cases[] = {
      {"", 0, 0, -1},
      {"DRR", 0, 0, -1},                   // steps only
      {"R", 1, 0, CellIndex(1, 2)},        // one push, from where the player stood
      {"RR", 1, 0, CellIndex(1, 2)},       // one box one way, no step between: one line
      {"RLRR", 2, 0, CellIndex(1, 2)},     // a step between two pushes of one box: two lines
      {"RURRRRD", 2, 1, CellIndex(1, 2)},  // the other box after: a change
      {"DRU", 1, 0, CellIndex(2, 3)},      // the first push after steps, from below the box
      {"RRRR", -1, 0, 0},                  // a box into the other
      {"LL", -1, 0, 0},                    // into the wall
      {"X", -1, 0, 0},                     // not a move
  };
  for (const auto& c : cases) {
    const auto f = levels::MeasurePushes(p, c.Moves);
    ASSERT_EQ(f.has_value(), c.Lines >= 0) << c.Moves;
    if (!f) continue;
    EXPECT_EQ(f->BoxLines, c.Lines) << c.Moves;
    EXPECT_EQ(f->BoxChanges, c.Changes) << c.Moves;
    EXPECT_EQ(f->FirstPushFrom, c.FirstFrom) << c.Moves;
  }
}

}  // namespace
