/*
 * Places boxes in a room by working back from the solved position: with every box on a target it
 * pulls boxes breadth-first, layer by layer, within half the time budget and a cap on states,
 * keeping only the last few layers. Starts drawn from those layers in an order set by the seed are
 * each solved with a share of the time left, and the one whose solution has the most box changes,
 * then the most pushes, is kept. TPlaceBoxesWork runs this on its own thread and hands the result
 * back through the owner link.
 */
#include "editor/PlaceBoxes.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <set>
#include <vector>

#include "solve/LevelMap.h"
#include "solve/Solver.h"

namespace tw {
namespace {

using TClock = std::chrono::steady_clock;
using TState = std::vector<std::uint16_t>;  // the boxes' cells, sorted, then the player's area

constexpr std::size_t kMaxStates = 200000;
constexpr int kLayers = 3;       // the deepest layers the starts are drawn from
constexpr int kCandidates = 24;  // starts solved to be judged

// The player's area from Cell around the boxes: its first cell, and the area in Reach.
int Area(const TLevelMap& Map, const std::vector<std::uint8_t>& Boxes, int Cell,
         std::vector<std::uint8_t>& Reach) {
  Reach.assign(std::size_t(Map.Cells()), 0);
  std::vector<int> queue{Cell};
  Reach[std::size_t(Cell)] = 1;
  int least = Cell;
  for (std::size_t q = 0; q < queue.size(); ++q) {
    for (const int n : Map.Neighbours(queue[q])) {
      if (n < 0 || Boxes[std::size_t(n)] || Reach[std::size_t(n)]) continue;
      Reach[std::size_t(n)] = 1;
      least = std::min(least, n);
      queue.push_back(n);
    }
  }
  return least;
}

}  // namespace

std::optional<TPlacement> PlaceBoxes(const TCollectionLevel& Room, std::uint32_t Seed,
                                     double Seconds, const std::atomic<bool>* Stop) {
  // Boxes are taken out, a box on a target leaving the target, so only the room's walls, floor and
  // targets shape the search.
  TCollectionLevel empty = Room;
  for (std::string& row : empty.Rows) {
    for (char& c : row) c = c == '$' ? ' ' : c == '*' ? '.' : c;
  }
  const TBoard board = CollectionBoard(empty);
  const TLevelMap map(board);
  const std::size_t n = map.Targets().size();
  if (map.Cells() == 0 || n == 0) return std::nullopt;
  const TClock::time_point start = TClock::now();
  const auto budget = std::chrono::duration<double>(Seconds);
  auto stopped = [&] { return Stop && Stop->load(std::memory_order_relaxed); };

  // Layer 0: every box on a target, the player in each area of the solved room.
  std::vector<std::uint8_t> boxes(std::size_t(map.Cells()), 0), reach, area,
      covered(boxes.size(), 0);
  for (const int t : map.Targets()) boxes[std::size_t(t)] = 1;
  std::set<TState> seen;
  std::vector<TState> frontier;
  // One state per player area: covered marks every cell already in a found area, so each area is
  // taken once.
  for (int c = 0; c < map.Cells(); ++c) {
    if (boxes[std::size_t(c)] || covered[std::size_t(c)]) continue;
    TState s(map.Targets().begin(), map.Targets().end());
    std::sort(s.begin(), s.end());
    s.push_back(std::uint16_t(Area(map, boxes, c, reach)));
    for (std::size_t k = 0; k < reach.size(); ++k) covered[k] = covered[k] || reach[k];
    if (seen.insert(s).second) frontier.push_back(std::move(s));
  }
  std::vector<std::vector<TState>> last{frontier};
  // Half the budget goes to the search; the rest is left for solving the starts.
  while (!frontier.empty() && seen.size() < kMaxStates && TClock::now() - start < budget / 2 &&
         !stopped()) {
    std::vector<TState> next;
    for (const TState& s : frontier) {
      std::fill(boxes.begin(), boxes.end(), 0);
      for (std::size_t i = 0; i < n; ++i) boxes[s[i]] = 1;
      // The boxes and the player's area are rebuilt from the state before any pull is tried.
      Area(map, boxes, s[n], reach);
      for (std::size_t i = 0; i < n; ++i) {
        for (int d = 0; d < kStepCount; ++d) {
          // The player beside the box steps away from it, pulling it after him.
          const int p = map.Next(s[i], d);
          if (p < 0 || !reach[std::size_t(p)]) continue;
          const int q = map.Next(p, d);
          if (q < 0 || boxes[std::size_t(q)]) continue;
          // The box is moved only to find the player's new area from q, then put back so the next
          // pull starts again from state s.
          boxes[s[i]] = 0;
          boxes[std::size_t(p)] = 1;
          TState t(s.begin(), s.begin() + std::ptrdiff_t(n));
          t[i] = std::uint16_t(p);
          std::sort(t.begin(), t.end());
          t.push_back(std::uint16_t(Area(map, boxes, q, area)));
          boxes[std::size_t(p)] = 0;
          boxes[s[i]] = 1;
          if (seen.insert(t).second) next.push_back(std::move(t));
        }
      }
    }
    if (next.empty()) break;
    frontier = std::move(next);
    last.push_back(frontier);
    // Only the kLayers deepest layers are kept for the starts.
    if (int(last.size()) > kLayers) last.erase(last.begin());
  }

  // Starts from the deepest layers, drawn by the seed, judged by their solutions.
  std::vector<TState> starts;
  for (std::size_t k = last.size(); k-- > 0;) {
    for (const TState& s : last[k]) {
      // A start with every box home is no puzzle.
      bool moved = false;
      // A start counts only when at least one box is off a target.
      for (std::size_t i = 0; i < n && !moved; ++i) moved = !map.Target(s[i]);
      if (moved) starts.push_back(s);
    }
  }
  std::mt19937 random(Seed);
  // The same seed shuffles the same list the same way; the list itself depends on how far the
  // search got in its time.
  std::shuffle(starts.begin(), starts.end(), random);
  if (starts.size() > kCandidates) starts.resize(kCandidates);
  std::optional<TPlacement> best;
  for (std::size_t k = 0; k < starts.size() && !stopped(); ++k) {
    const double left = Seconds - std::chrono::duration<double>(TClock::now() - start).count();
    if (left <= 0) break;
    TBoard b = board;
    for (std::size_t i = 0; i < n; ++i) {
      const TCellPos p = map.Pos(starts[k][i]);
      b.AddBox(p);
      b.SetCell(p.X, p.Y, map.Target(starts[k][i]) ? ccBoxOnTarget : ccBox);
    }
    b.SetPlayer(map.Pos(starts[k][n]));
    TSolveOptions options;
    // Each start left gets an equal share of the time left: 12 seconds and 4 starts to go give
    // this one 3.
    options.Budget.MaxSeconds = left / double(starts.size() - k);
    options.Stop = Stop;
    const TSolveResult r = Solve(b, options);
    if (r.Verdict != TVerdict::Solved) continue;
    const TPathFigures f = PathFigures(b, r.Keys);
    // More box changes wins, then more pushes on a tie; an unsolved start is never kept.
    if (!best || f.BoxChanges > best->Figures.BoxChanges ||
        (f.BoxChanges == best->Figures.BoxChanges && f.Pushes > best->Figures.Pushes)) {
      best = TPlacement{LevelOfBoard(b, Room.Title), f, r.Keys};
    }
  }
  return best;
}

TPlaceBoxesWork::TPlaceBoxesWork(TCollectionLevel Room, std::uint32_t Seed, double Seconds,
                                 TOwnerLink::TPost Post,
                                 std::function<void(std::optional<TPlacement>)> OnDone)
    : FLink(std::move(Post)) {
  // The thread takes its own copies of the room and callback; an exception counts as no placement,
  // and the result is handed over through Report.
  FThread =
      std::thread([link = FLink, room = std::move(Room), Seed, Seconds, done = std::move(OnDone)] {
        std::optional<TPlacement> placed;
        try {
          placed = PlaceBoxes(room, Seed, Seconds, link.Stop());
        } catch (const std::exception&) {
          placed.reset();
        }
        link.Report([done, placed = std::move(placed)]() mutable { done(std::move(placed)); });
      });
}

// LetGo comes first, then the join, so the destructor returns only after the thread has ended.
TPlaceBoxesWork::~TPlaceBoxesWork() {
  FLink.LetGo();
  if (FThread.joinable()) FThread.join();
}

}  // namespace tw
