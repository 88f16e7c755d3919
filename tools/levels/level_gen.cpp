// Places the boxes of a level: from a room drawn with walls (1), floor (0), targets (4) and a
// player (3) anywhere inside, it searches backwards from the solved room, pulling boxes away
// from their targets breadth first, takes the starts of the deepest layers, solves some of them
// and writes the one with the best score (box changes, box lines, the solver's effort).
//   tw_level_gen ROOM.map OUT.map [options]
// --depth D stops at D pushes: an easier level from the same room.
// --targets K --tries T places K more targets at random, T times, and keeps the best start.
// --layers L (3) deepest layers to choose from; --candidates C (30) starts solved per try;
// --max-states N for the backward search, --solve-states N for the solver; --seed S;
// --min-changes K and --min-share P keep only starts whose solution changes boxes at least K
// times and spends at least P % of its moves pushing.
// Every choice is drawn from the seed: the same options make the same level.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <random>
#include <sstream>
#include <unordered_set>
#include <utility>
#include <vector>

#include "LevelSolver.h"
#include "board/Types.h"

using namespace tw::levels;

namespace {

constexpr int kW = tw::kVisibleCols, kH = tw::kVisibleRows;  // the playfield on screen
const int kDx[4] = {-1, 0, 1, 0};
const int kDy[4] = {0, -1, 0, 1};

struct TRoom {
  std::vector<std::string> Lines;
  std::vector<bool> Inside = std::vector<bool>(tw::kGridCells, false);
  std::vector<bool> Wall = std::vector<bool>(tw::kGridCells, true);
  std::vector<bool> Target = std::vector<bool>(tw::kGridCells, false);
  std::vector<int> Targets;
  int Step(int c, int d) const {
    const int x = tw::CellX(c) + kDx[d], y = tw::CellY(c) + kDy[d];
    if (x < 0 || y < 0 || x >= kW || y >= kH || Wall[std::size_t(tw::CellIndex(x, y))]) return -1;
    return tw::CellIndex(x, y);
  }
};

// Boxes (sorted) then the player region's smallest cell.
using TState = std::vector<std::uint16_t>;

struct THash {
  std::size_t operator()(const TState& s) const {
    std::size_t h = 1469598103934665603ull;
    for (auto v : s) h = (h ^ v) * 1099511628211ull;
    return h;
  }
};

// The smallest cell the player can reach, and the reachable set.
int Region(const TRoom& r, const std::vector<bool>& box, int from, std::vector<bool>& reach) {
  reach.assign(tw::kGridCells, false);
  std::deque<int> q{from};
  reach[std::size_t(from)] = true;
  int least = from;
  while (!q.empty()) {
    const int c = q.front();
    q.pop_front();
    least = std::min(least, c);
    for (int d = 0; d < 4; ++d) {
      const int n = r.Step(c, d);
      if (n < 0 || box[std::size_t(n)] || reach[std::size_t(n)]) continue;
      reach[std::size_t(n)] = true;
      q.push_back(n);
    }
  }
  return least;
}

}  // namespace

// The start cells the backward search found deepest: the last few layers, deepest first, with
// the number of pushes each lies from the solution.
struct TPool {
  std::vector<std::pair<TState, int>> Starts;
  std::size_t States = 0;
};

TPool Search(const TRoom& room, std::size_t maxStates, int maxDepth, int layers) {
  TPool pool;
  const std::size_t n = room.Targets.size();
  // Level 0: boxes on the targets, the player in each region of the solved room.
  std::vector<TState> frontier;
  std::unordered_set<TState, THash> seen;
  std::vector<bool> box(tw::kGridCells, false), reach, covered(tw::kGridCells, false);
  for (int t : room.Targets) box[std::size_t(t)] = true;
  for (int c = 0; c < tw::kGridCells; ++c) {
    if (!room.Inside[std::size_t(c)] || box[std::size_t(c)] || covered[std::size_t(c)]) continue;
    const int least = Region(room, box, c, reach);
    for (int k = 0; k < tw::kGridCells; ++k)
      covered[std::size_t(k)] = covered[std::size_t(k)] || reach[std::size_t(k)];
    TState s(room.Targets.begin(), room.Targets.end());
    std::sort(s.begin(), s.end());
    s.push_back(std::uint16_t(least));
    if (seen.insert(s).second) frontier.push_back(s);
  }

  int depth = 0;
  std::vector<std::vector<TState>> last{frontier};  // the deepest layers, deepest last
  while (!frontier.empty() && seen.size() < maxStates && depth < maxDepth) {
    std::vector<TState> next;
    for (const TState& s : frontier) {
      std::fill(box.begin(), box.end(), false);
      for (std::size_t i = 0; i < n; ++i) box[s[i]] = true;
      Region(room, box, s[n], reach);
      for (std::size_t i = 0; i < n; ++i) {
        const int b = s[i];
        for (int d = 0; d < 4; ++d) {
          // The player stands at p next to the box and steps on to q, pulling it onto p.
          const int p = room.Step(b, d);
          if (p < 0 || !reach[std::size_t(p)]) continue;
          const int q = room.Step(p, d);
          if (q < 0 || box[std::size_t(q)]) continue;
          box[std::size_t(b)] = false;
          box[std::size_t(p)] = true;
          TState t(s.begin(), s.begin() + std::ptrdiff_t(n));
          t[i] = std::uint16_t(p);
          std::sort(t.begin(), t.end());
          std::vector<bool> r2;
          t.push_back(std::uint16_t(Region(room, box, q, r2)));
          box[std::size_t(p)] = false;
          box[std::size_t(b)] = true;
          if (seen.insert(t).second) next.push_back(std::move(t));
        }
      }
    }
    if (next.empty()) break;
    frontier = std::move(next);
    ++depth;
    last.push_back(frontier);
    if (int(last.size()) > layers) last.erase(last.begin());
  }
  pool.States = seen.size();
  for (std::size_t k = last.size(); k-- > 0;) {
    const int d = depth - int(last.size() - 1 - k);
    for (auto& s : last[k]) pool.Starts.emplace_back(std::move(s), d);
  }
  return pool;
}

struct TScored {
  double Score = -1;
  TState State;
  int Start = -1;
  int Depth = 0;
  TSolution Solution;
  TPushFigures Figures;
};

// What a start is worth as a puzzle, from the solver's solution: box changes (boxes that block
// each other), box lines (pushes that must be split up) and the effort of the search, with a
// level whose moves are mostly walking marked down.
double Score(const TSolution& s, const TPushFigures& f) {
  const double share = double(s.Pushes) / double(std::max<std::size_t>(1, s.Moves.size()));
  const double score = 3.0 * f.BoxChanges + f.BoxLines + 6.0 * std::log2(1.0 + double(s.Expanded));
  return share * 3 < 1 ? score * share * 3 : score;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: %s ROOM.map OUT.map [--max-states N] [--seed S] [--depth D] "
                 "[--targets K --tries T] [--layers L] [--candidates C] [--solve-states N] "
                 "[--min-changes K] [--min-share P]\n",
                 argv[0]);
    return 2;
  }
  std::size_t maxStates = 3'000'000, solveStates = TSolveLimits{}.MaxStates;
  unsigned seed = 1;
  int maxDepth = 1 << 30;
  int targets = 0, tries = 1, layers = 3, candidates = 30, minChanges = 0, minShare = 0;
  for (int i = 3; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--max-states"))
      maxStates = std::stoul(argv[++i]);
    else if (!std::strcmp(argv[i], "--seed"))
      seed = unsigned(std::stoul(argv[++i]));
    else if (!std::strcmp(argv[i], "--depth"))
      maxDepth = std::stoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--targets"))
      targets = std::stoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--tries"))
      tries = std::stoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--layers"))
      layers = std::max(1, std::stoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--candidates"))
      candidates = std::max(1, std::stoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--min-share"))
      minShare = std::stoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--min-changes"))
      minChanges = std::stoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--solve-states"))
      solveStates = std::stoul(argv[++i]);
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  TRoom room;
  int y = 0, marked = -1;
  std::string line;
  while (std::getline(text, line) && y < kH) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line.resize(std::min<std::size_t>(line.size(), kW));
    for (int x = 0; x < int(line.size()); ++x) {
      const int c = tw::CellIndex(x, y);
      const char ch = line[std::size_t(x)];
      room.Wall[std::size_t(c)] = ch == '1';
      if (ch == '3') marked = c;
      if (ch == '4') {
        room.Target[std::size_t(c)] = true;
        room.Targets.push_back(c);
      }
      if (ch == '3' || ch == '2') line[std::size_t(x)] = '0';
    }
    room.Lines.push_back(line);
    ++y;
  }
  if (marked < 0) {
    std::fprintf(stderr, "%s: mark the inside with a 3\n", argv[1]);
    return 2;
  }
  {
    std::vector<bool> none(tw::kGridCells, false);
    Region(room, none, marked, room.Inside);
  }

  std::mt19937 rng(seed);
  TScored best;
  TRoom chosenRoom = room;
  std::size_t searched = 0;
  for (int t = 0; t < tries; ++t) {
    TRoom r = room;
    if (targets > 0) {
      // Targets inside, away from the marked start, where a box can be pulled off: two free
      // cells in a line beside it (a box that cannot leave its target makes no puzzle).
      std::vector<int> cells;
      for (int c = 0; c < tw::kGridCells; ++c) {
        bool pullable = false;
        for (int d = 0; d < 4; ++d) {
          const int p = room.Step(c, d);
          pullable = pullable || (p >= 0 && room.Step(p, d) >= 0);
        }
        if (room.Inside[std::size_t(c)] && !room.Target[std::size_t(c)] && c != marked && pullable)
          cells.push_back(c);
      }
      std::shuffle(cells.begin(), cells.end(), rng);
      for (int k = 0; k < targets && k < int(cells.size()); ++k) {
        r.Target[std::size_t(cells[std::size_t(k)])] = true;
        r.Targets.push_back(cells[std::size_t(k)]);
      }
      std::sort(r.Targets.begin(), r.Targets.end());
    }
    TPool pool = Search(r, maxStates, maxDepth, layers);
    searched += pool.States;
    const std::size_t n = r.Targets.size();
    // A fair puzzle starts with at most a third of its boxes home, the player on plain floor
    // (the map has no sign for a player on a target).
    std::vector<std::pair<TState, int>> fair;
    for (auto& [s, depth] : pool.Starts) {
      int home = 0;
      for (std::size_t i = 0; i < n; ++i) home += r.Target[s[i]];
      if (home * 3 <= int(n)) fair.emplace_back(std::move(s), depth);
    }
    // The deepest first, the rest in the seed's order.
    std::shuffle(fair.begin(), fair.end(), rng);
    std::stable_sort(fair.begin(), fair.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    if (int(fair.size()) > candidates) fair.resize(std::size_t(candidates));
    std::vector<bool> box(tw::kGridCells, false), reach;
    for (const auto& [s, depth] : fair) {
      std::fill(box.begin(), box.end(), false);
      for (std::size_t i = 0; i < n; ++i) box[s[i]] = true;
      Region(r, box, s[n], reach);
      std::vector<int> cells;
      for (int c = 0; c < tw::kGridCells; ++c) {
        if (reach[std::size_t(c)] && !r.Target[std::size_t(c)]) cells.push_back(c);
      }
      if (cells.empty()) continue;
      TPuzzle puzzle;
      puzzle.W = kW;
      puzzle.H = kH;
      puzzle.Wall = r.Wall;
      puzzle.Target = r.Target;
      puzzle.Boxes.assign(s.begin(), s.begin() + std::ptrdiff_t(n));
      puzzle.Player = cells[rng() % cells.size()];
      TSolveLimits limits;
      limits.MaxStates = solveStates;
      auto solution = Solve(puzzle, limits);
      if (!solution) continue;
      auto figures = MeasurePushes(puzzle, solution->Moves);
      if (!figures) continue;
      // The player starts where the first push is made, so a level opens with a decision
      // rather than a walk.
      const int first = figures->FirstPushFrom;
      if (first >= 0 && first != puzzle.Player && !r.Target[std::size_t(first)]) {
        puzzle.Player = first;
        solution = Solve(puzzle, limits);
        if (!solution) continue;
        figures = MeasurePushes(puzzle, solution->Moves);
      }
      if (!figures || figures->BoxChanges < minChanges) continue;
      if (solution->Pushes * 100 < minShare * int(solution->Moves.size())) continue;
      const double score = Score(*solution, *figures);
      if (score > best.Score) {
        best = {score, s, puzzle.Player, depth, *solution, *figures};
        chosenRoom = r;
      }
    }
  }
  if (best.Start < 0) {
    std::fprintf(stderr, "%s: no fair start found\n", argv[2]);
    return 1;
  }
  const std::size_t n = chosenRoom.Targets.size();
  std::vector<std::string> out = room.Lines;
  auto put = [&](int c, char ch) {
    std::string& row = out[std::size_t(tw::CellY(c))];
    if (int(row.size()) <= tw::CellX(c)) row.resize(std::size_t(tw::CellX(c) + 1), '0');
    row[std::size_t(tw::CellX(c))] = ch;
  };
  for (int t : chosenRoom.Targets) put(t, '4');
  for (std::size_t i = 0; i < n; ++i)
    put(best.State[i], chosenRoom.Target[best.State[i]] ? '5' : '2');
  put(best.Start, '3');
  std::ofstream o(argv[2], std::ios::binary);
  for (const std::string& row : out) o << row << "\r\n";
  std::printf(
      "%s: %zu boxes, %d pushes deep, %zu moves, %d pushes, %d lines, %d changes, "
      "effort %zu, score %.1f (%zu states searched)\n",
      argv[2], n, best.Depth, best.Solution.Moves.size(), best.Solution.Pushes,
      best.Figures.BoxLines, best.Figures.BoxChanges, best.Solution.Expanded, best.Score, searched);
  return 0;
}
