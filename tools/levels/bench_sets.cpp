// Makes the solver benchmark's level sets from the game's own rooms, the same bytes every time:
//   tw_bench_sets DATA_DIR OUT_DIR
// OUT_DIR/joined.txt: two or three of the levels 15-21 side by side, joined by a door through
// the walls between them. OUT_DIR/pulled.txt: large rooms with 10-25 boxes pulled back from
// their targets at random. Each level is kept only when a way to win is known without the
// whole: the first room's committed solution, then each next room alone (the door beyond it
// shut) solved from its door, or the pulls played backwards; that way is checked by the
// board's rule.
#include <cstdio>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "board/MapText.h"
#include "board/Paths.h"
#include "collection/Collection.h"
#include "solve/LevelMap.h"
#include "solve/Solver.h"
#include "support/FileUtil.h"

using namespace tw;

namespace {

// A room cut from a level: its inside cells (the player's area) within a rectangle whose
// border is wall.
struct TRoom {
  int W = 0, H = 0;
  std::vector<std::uint8_t> Codes;  // W * H, row by row; ccWall outside
  TCellPos Player;
  std::vector<std::uint8_t> Solution;
};

TRoom CutRoom(const std::string& Data, int Level) {
  char name[16];
  std::snprintf(name, sizeof name, "%02d", Level);
  const auto map = ReadFileBytes(Data + "/map/" + name + ".map", 1 << 16);
  const TBoard board =
      ParseMap(std::string_view(reinterpret_cast<const char*>(map.data()), map.size()));
  const TLevelMap area(board);
  int x0 = kGridCols, y0 = kGridRows, x1 = 0, y1 = 0;
  for (int c = 0; c < area.Cells(); ++c) {
    const TCellPos p = area.Pos(c);
    x0 = std::min(x0, p.X), y0 = std::min(y0, p.Y), x1 = std::max(x1, p.X), y1 = std::max(y1, p.Y);
  }
  TRoom room;
  room.W = x1 - x0 + 3;
  room.H = y1 - y0 + 3;
  room.Codes.assign(std::size_t(room.W * room.H), ccWall);
  for (int c = 0; c < area.Cells(); ++c) {
    const TCellPos p = area.Pos(c);
    room.Codes[std::size_t((p.Y - y0 + 1) * room.W + p.X - x0 + 1)] = board.Cell(p.X, p.Y);
  }
  room.Player = {board.Player().X - x0 + 1, board.Player().Y - y0 + 1};
  room.Solution = ReadFileBytes(Data + "/solutions/" + name + ".wvr", 1 << 16);
  return room;
}

void Put(TBoard& Board, int X, int Y, std::uint8_t Code) {
  Board.SetCell(X, Y, Code);
  if (Code == ccBox || Code == ccBoxOnTarget) Board.AddBox({X, Y});
}

bool Play(TBoard& Board, const std::vector<std::uint8_t>& Keys, std::vector<std::uint8_t>& Out) {
  for (const std::uint8_t k : Keys) {
    if (!Board.ApplyKey(k).Moved()) return false;
    Out.push_back(k);
  }
  return true;
}

bool WalkTo(TBoard& Board, TCellPos To, std::vector<std::uint8_t>& Out) {
  if (Board.Player() == To) return true;
  const auto keys = ClickKeys(Board, To);
  return keys && Play(Board, *keys, Out) && Board.Player() == To;
}

// Rooms side by side, the first at the left; door K at row Doors[K] through the walls between
// room K and room K + 1.
// Room K stands Tops[K] rows down; Doors are rows of the level.
std::optional<TCollectionLevel> Join(const std::vector<const TRoom*>& Rooms,
                                     const std::vector<int>& Tops, const std::vector<int>& Doors,
                                     const std::string& Title) {
  int width = 0, height = 0;
  for (std::size_t k = 0; k < Rooms.size(); ++k) {
    width += Rooms[k]->W;
    height = std::max(height, Tops[k] + Rooms[k]->H);
  }
  if (width > kCollectionMaxWidth || height > kCollectionMaxHeight) return std::nullopt;
  auto inside = [](const TRoom& R, int X, int Y) {
    if (Y < 0 || Y >= R.H) return false;
    const std::uint8_t c = R.Codes[std::size_t(Y * R.W + X)];
    return c == ccFloor || c == ccTarget;
  };
  TBoard board;
  std::vector<int> left;
  int x0 = 1;
  for (std::size_t k = 0; k < Rooms.size(); ++k) {
    const TRoom* r = Rooms[k];
    left.push_back(x0);
    for (int y = 0; y < r->H; ++y)
      for (int x = 0; x < r->W; ++x)
        Put(board, x0 + x, 1 + Tops[k] + y, r->Codes[std::size_t(y * r->W + x)]);
    x0 += r->W;
  }
  for (std::size_t k = 0; k < Doors.size(); ++k) {
    const TRoom& a = *Rooms[k];
    const TRoom& b = *Rooms[k + 1];
    const int y = Doors[k];
    if (!inside(a, a.W - 2, y - Tops[k]) || !inside(b, 1, y - Tops[k + 1])) return std::nullopt;
    board.SetCell(left[k] + a.W - 1, 1 + y, ccFloor);
    board.SetCell(left[k + 1], 1 + y, ccFloor);
  }
  board.SetPlayer({left[0] + Rooms[0]->Player.X, 1 + Tops[0] + Rooms[0]->Player.Y});
  const TBoard start = board;
  std::vector<std::uint8_t> keys;
  if (!Play(board, Rooms[0]->Solution, keys)) return std::nullopt;
  for (std::size_t k = 1; k < Rooms.size(); ++k) {
    // Through the door, then the room alone (the next door shut) as the search solves it.
    if (!WalkTo(board, {left[k], 1 + Doors[k - 1]}, keys)) return std::nullopt;
    TBoard alone = board;
    if (k < Doors.size()) {
      alone.ClearBoxes();
      for (int x = 0; x < kGridCols; ++x) {
        for (int y = 0; y < kGridRows; ++y) {
          if (x >= left[k + 1]) alone.SetCell(x, y, ccWall);
          const std::uint8_t c = alone.Cell(x, y);
          if (c == ccBox || c == ccBoxOnTarget) alone.AddBox({x, y});
        }
      }
    }
    TSolveOptions options;
    options.Budget.MaxSeconds = 2;
    const TSolveResult r = Solve(alone, options);
    if (r.Verdict != TVerdict::Solved || !Play(board, r.Keys, keys)) return std::nullopt;
  }
  if (!board.AllBoxesOnTargets()) return std::nullopt;
  return LevelOfBoard(start, Title);
}

// A large room with pillars; K targets; boxes pulled off them at random, then the pulls played
// backwards as pushes must win.
std::optional<TCollectionLevel> Pulled(std::mt19937& Random, int W, int H, int K,
                                       const std::string& Title) {
  auto pick = [&](int N) { return int(Random() % std::uint32_t(N)); };
  TBoard board;
  for (int x = 0; x <= W + 1; ++x)
    for (int y = 0; y <= H + 1; ++y)
      board.SetCell(x, y, x >= 1 && y >= 1 && x <= W && y <= H ? ccFloor : ccWall);
  for (int p = 0; p < W * H / 14; ++p) board.SetCell(2 + pick(W - 2), 2 + pick(H - 2), ccWall);
  std::vector<TCellPos> free;
  for (int x = 1; x <= W; ++x)
    for (int y = 1; y <= H; ++y)
      if (board.Cell(x, y) == ccFloor) free.push_back({x, y});
  for (int k = 0; k < K; ++k) {
    const std::size_t i = std::size_t(pick(int(free.size())));
    Put(board, free[i].X, free[i].Y, ccBoxOnTarget);
    free.erase(free.begin() + std::ptrdiff_t(i));
  }
  board.SetPlayer(free[std::size_t(pick(int(free.size())))]);
  const TLevelMap map(board);
  if (map.Cells() < W * H / 2) return std::nullopt;  // the pillars closed the player in
  // A pull: the player stands at P beside a box at P + D and steps to P - D, the box follows.
  struct TPull {
    TCellPos From, Box;
    std::uint8_t Key;  // the push that undoes it
  };
  std::vector<TPull> pulls;
  for (int n = 0; n < 60 * K; ++n) {
    std::vector<TPull> options;
    for (const std::uint8_t key : kStepKeys) {
      const TCellPos d = KeyDelta(key);
      for (const TCellPos& b : board.Boxes()) {
        const TCellPos p{b.X - d.X, b.Y - d.Y}, q{p.X - d.X, p.Y - d.Y};
        const std::uint8_t pc = board.CellOrWall(p.X, p.Y), qc = board.CellOrWall(q.X, q.Y);
        if ((pc != ccFloor && pc != ccTarget) || (qc != ccFloor && qc != ccTarget)) continue;
        if (!(board.Player() == p) && !ClickKeys(board, p)) continue;
        options.push_back({p, b, key});
      }
    }
    if (options.empty()) break;
    const TPull pull = options[std::size_t(pick(int(options.size())))];
    const TCellPos d = KeyDelta(pull.Key);
    const TCellPos to{pull.From.X - d.X, pull.From.Y - d.Y};
    const int box = board.FindBox(pull.Box);
    board.SetCell(pull.Box.X, pull.Box.Y,
                  board.Cell(pull.Box.X, pull.Box.Y) == ccBoxOnTarget ? ccTarget : ccFloor);
    board.SetCell(pull.From.X, pull.From.Y,
                  board.Cell(pull.From.X, pull.From.Y) == ccTarget ? ccBoxOnTarget : ccBox);
    board.MoveBox(box, pull.From);
    board.SetPlayer(to);
    pulls.push_back({to, pull.From, pull.Key});
  }
  int home = 0;
  for (const TCellPos& b : board.Boxes()) home += board.Cell(b.X, b.Y) == ccBoxOnTarget ? 1 : 0;
  if (home * 4 > K) return std::nullopt;  // too many still home: an easy level
  const TBoard start = board;
  std::vector<std::uint8_t> keys;
  for (auto p = pulls.rbegin(); p != pulls.rend(); ++p) {
    if (!WalkTo(board, p->From, keys) || !Play(board, {p->Key}, keys)) return std::nullopt;
  }
  if (!board.AllBoxesOnTargets()) return std::nullopt;
  return LevelOfBoard(start, Title);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tw_bench_sets DATA_DIR OUT_DIR\n");
    return 2;
  }
  const std::string data = argv[1], out = argv[2];
  std::vector<TRoom> rooms(22);
  for (int level = 15; level <= 21; ++level) rooms[std::size_t(level)] = CutRoom(data, level);
  std::vector<TCollectionLevel> joined;
  const std::vector<std::vector<int>> groups = {
      {20, 21},     {21, 20},     {15, 16},     {17, 18},    {19, 20},     {16, 21},
      {18, 15},     {21, 19},     {15, 17},     {18, 19},    {15, 20, 21}, {17, 19, 21},
      {18, 16, 20}, {19, 15, 17}, {21, 18, 15}, {20, 17, 19}};
  for (const auto& g : groups) {
    std::vector<const TRoom*> parts;
    std::string title = "Rooms";
    for (const int level : g) {
      parts.push_back(&rooms[std::size_t(level)]);
      title.append(" ").append(std::to_string(level));
    }
    // Rooms shifted up to three rows against each other, doors tried from the top: the first
    // pair's door first, then the third room's with it.
    std::optional<TCollectionLevel> level;
    int top = -1, door = -1;
    const std::vector<const TRoom*> pair(parts.begin(), parts.begin() + 2);
    for (int t1 = 0; t1 <= 6 && top < 0; ++t1) {
      for (int a = 1; a < 16 && top < 0; ++a) {
        if (auto l = Join(pair, {3, t1}, {a}, title)) {
          top = t1, door = a;
          if (g.size() == 2) level = l;
        }
      }
    }
    for (int t2 = 0; t2 <= 6 && top >= 0 && !level; ++t2)
      for (int b = 1; b < 16 && !level; ++b) level = Join(parts, {3, top, t2}, {door, b}, title);
    if (level) {
      joined.push_back(*level);
    } else {
      std::fprintf(stderr, "%s: no door lets the rooms' solutions through\n", title.c_str());
    }
  }
  std::vector<TCollectionLevel> pulled;
  std::mt19937 random(20261213);
  const struct {
    int W, H, Boxes;
  } shapes[] = {{16, 10, 10}, {18, 10, 11}, {18, 12, 12}, {20, 12, 13}, {20, 12, 14},
                {22, 12, 15}, {22, 14, 16}, {24, 14, 17}, {24, 14, 18}, {26, 14, 19},
                {26, 16, 20}, {28, 16, 21}, {28, 16, 22}, {30, 16, 23}, {30, 18, 24},
                {30, 18, 25}, {20, 14, 12}, {24, 16, 16}, {28, 18, 20}, {30, 18, 22}};
  for (const auto& s : shapes) {
    std::string title = "Pulled ";
    title.append(std::to_string(s.Boxes)).append(" boxes, ").append(std::to_string(s.W));
    title.append("x").append(std::to_string(s.H));
    for (int attempt = 0; attempt < 50; ++attempt) {
      if (auto level = Pulled(random, s.W, s.H, s.Boxes, title)) {
        pulled.push_back(*level);
        break;
      }
    }
  }
  std::ofstream(out + "/joined.txt", std::ios::binary) << FormatCollection(joined);
  std::ofstream(out + "/pulled.txt", std::ios::binary) << FormatCollection(pulled);
  std::printf("%zu joined levels, %zu pulled levels\n", joined.size(), pulled.size());
  return 0;
}
