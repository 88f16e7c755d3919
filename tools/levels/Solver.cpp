/*
 * Runs a search over pushes, separate from the core's, for the level tools. TBoard precomputes
 * neighbours, dead cells and push distances by pulling boxes back from the targets, and random
 * hash keys. TSearch does a weighted best-first search whose states are the sorted box cells plus
 * the player's cell, and whose cost counts walking steps plus pushes. It prunes boxes that can
 * never move off a non-target. Solve runs the exact weight first and, only if the state cap
 * stopped it, greedier weights with a larger cap. MeasurePushes here numbers cells row-major as y
 * * W + x.
 */
#include "Solver.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <queue>
#include <random>
#include <unordered_map>

namespace tw::levels {
namespace {

constexpr int kDirs = 4;
const int kDx[kDirs] = {-1, 0, 1, 0};
const int kDy[kDirs] = {0, -1, 0, 1};
const char kLetter[kDirs] = {'L', 'U', 'R', 'D'};
// kInf marks unreached cells and is also the root node's parent.
constexpr std::uint32_t kInf = std::numeric_limits<std::uint32_t>::max();

struct TBoard {
  const TPuzzle& P;
  // Cells here are numbered y * P.W + x over the W x H rectangle only.
  std::vector<int> Step[kDirs];  // neighbour index or -1 (outside or wall)
  std::vector<bool> Live;
  std::vector<std::uint32_t> PushDist;  // min pushes to a target, box alone
  std::vector<std::uint64_t> ZBox, ZPlayer;

  explicit TBoard(const TPuzzle& p) : P(p) {
    const int n = P.W * P.H;
    for (int d = 0; d < kDirs; ++d) {
      Step[d].assign(std::size_t(n), -1);
      for (int c = 0; c < n; ++c) {
        const int x = c % P.W + kDx[d], y = c / P.W + kDy[d];
        if (x >= 0 && y >= 0 && x < P.W && y < P.H && !P.Wall[std::size_t(y * P.W + x)]) {
          Step[d][std::size_t(c)] = y * P.W + x;
        }
      }
    }
    // Reverse pulls from every target give the live squares and the push distances.
    PushDist.assign(std::size_t(n), kInf);
    std::deque<int> q;
    for (int c = 0; c < n; ++c) {
      if (P.Target[std::size_t(c)] && !P.Wall[std::size_t(c)]) {
        PushDist[std::size_t(c)] = 0;
        q.push_back(c);
      }
    }
    while (!q.empty()) {
      const int c = q.front();
      q.pop_front();
      for (int d = 0; d < kDirs; ++d) {
        // A box at c came from b = c - d, pushed by a player standing at b - d.
        const int b = Step[(d + 2) % 4][std::size_t(c)];
        if (b < 0) continue;
        const int from = Step[(d + 2) % 4][std::size_t(b)];
        // A pull needs a free cell behind b for the player. The first visit wins, so the
        // breadth-first order gives the fewest pushes; a cell whose only approach lacks that room
        // stays at kInf.
        if (from < 0 || PushDist[std::size_t(b)] != kInf) continue;
        PushDist[std::size_t(b)] = PushDist[std::size_t(c)] + 1;
        q.push_back(b);
      }
    }
    Live.resize(std::size_t(n));
    // A live cell is one from which a lone box can still reach some target.
    for (int c = 0; c < n; ++c) Live[std::size_t(c)] = PushDist[std::size_t(c)] != kInf;
    // The fixed seed gives the same hash keys on every run.
    std::mt19937_64 rng(12345);
    ZBox.resize(std::size_t(n));
    ZPlayer.resize(std::size_t(n));
    for (auto& z : ZBox) z = rng();
    for (auto& z : ZPlayer) z = rng();
  }
};

// G is the moves so far. Player is the cell the pushed box left, and the root's Parent is kInf.
struct TNode {
  std::uint32_t Parent;
  std::uint32_t G;
  std::uint16_t Player;
  std::uint8_t PushDir;    // direction of the push that made this node
  std::uint16_t PushFrom;  // where the player stood for it
};

class TSearch {
 public:
  TSearch(const TBoard& B, std::size_t MaxStates, double Weight)
      : B(B), N(B.P.Boxes.size()), MaxStates(MaxStates), Weight(Weight) {}

  std::optional<TSolution> Run() {
    std::vector<std::uint16_t> start(B.P.Boxes.begin(), B.P.Boxes.end());
    std::sort(start.begin(), start.end());
    Occupied.assign(B.Live.size(), false);
    // The root's direction and from-cell are never read, since Rebuild starts at the second link.
    Add(kInf, 0, std::uint16_t(B.P.Player), 0, 0, start);
    while (!Open.empty()) {
      const auto [f, g, id] = Open.top();
      Open.pop();
      (void)f;
      // Stale queue entries are skipped here instead of being removed when Add lowers a node's G.
      if (g != Nodes[id].G) continue;  // a cheaper path to it was found meanwhile
      const std::uint16_t* boxes = &Boxes[std::size_t(id) * N];
      if (Solved(boxes)) return Rebuild(id);
      // The cap is checked after the goal test; Solve reads States() to tell a hit cap from an
      // exhausted queue.
      if (Nodes.size() > MaxStates) return std::nullopt;
      ++Expanded;
      Expand(id);
    }
    return std::nullopt;
  }

  std::size_t States() const { return Nodes.size(); }
  std::size_t Expanded = 0;

 private:
  using TEntry = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>;  // f, g, node

  bool Solved(const std::uint16_t* boxes) const {
    for (std::size_t i = 0; i < N; ++i) {
      if (!B.P.Target[boxes[i]]) return false;
    }
    return true;
  }

  // H sums each box's push distance; Run's f is g plus Weight times this.
  std::uint32_t H(const std::vector<std::uint16_t>& boxes) const {
    std::uint32_t h = 0;
    for (auto c : boxes) h += B.PushDist[c];
    return h;
  }

  // Player's walking distances with the boxes as obstacles.
  void Distances(std::uint16_t from) {
    // Distances relies on Occupied already marking the current boxes, which Expand sets.
    Dist.assign(B.Live.size(), kInf);
    std::deque<int> q{from};
    Dist[from] = 0;
    while (!q.empty()) {
      const int c = q.front();
      q.pop_front();
      for (int d = 0; d < kDirs; ++d) {
        const int n = B.Step[d][std::size_t(c)];
        if (n < 0 || Occupied[std::size_t(n)] || Dist[std::size_t(n)] != kInf) continue;
        Dist[std::size_t(n)] = Dist[std::size_t(c)] + 1;
        q.push_back(n);
      }
    }
  }

  // A box that can move along neither axis, and is not on a target (or holds another such),
  // can never move again.
  bool Frozen(int c, int axis, std::vector<int>& seen) {
    // An axis is blocked by a wall on either side, by both sides being dead, or by a neighbour box
    // that is frozen on both axes. Axis 0 checks left and right, axis 1 up and down.
    auto blocked = [&](int dirA) {
      const int a = B.Step[dirA][std::size_t(c)], b = B.Step[(dirA + 2) % 4][std::size_t(c)];
      if (a < 0 || b < 0) return true;  // a wall on one side
      if (!B.Live[std::size_t(a)] && !B.Live[std::size_t(b)]) return true;
      for (int n : {a, b}) {
        // seen holds the boxes on the current recursion chain; meeting one again counts it as a
        // wall, which stops endless recursion.
        if (Occupied[std::size_t(n)] && std::find(seen.begin(), seen.end(), n) == seen.end()) {
          seen.push_back(c);
          const bool frozen = Frozen(n, 1 - axis, seen) && Frozen(n, axis, seen);
          seen.pop_back();
          if (frozen) return true;
        } else if (Occupied[std::size_t(n)]) {
          return true;  // already being treated as a wall
        }
      }
      return false;
    };
    return blocked(axis == 0 ? 0 : 1);
  }

  bool Deadlocked(int moved) {
    std::vector<int> seen;
    if (!(Frozen(moved, 0, seen) && Frozen(moved, 1, seen))) return false;
    // Frozen: a deadlock unless every box of the frozen group stands on a target. Check the
    // box and its box neighbours; a fully frozen cluster on targets is fine.
    if (!B.P.Target[std::size_t(moved)]) return true;
    for (int d = 0; d < kDirs; ++d) {
      const int n = B.Step[d][std::size_t(moved)];
      if (n >= 0 && Occupied[std::size_t(n)] && !B.P.Target[std::size_t(n)]) {
        std::vector<int> s2;
        if (Frozen(n, 0, s2) && Frozen(n, 1, s2)) return true;
      }
    }
    return false;
  }

  void Expand(std::uint32_t id) {
    // A copy, since Add appends to Nodes and may move it.
    const TNode node = Nodes[id];
    std::vector<std::uint16_t> boxes(&Boxes[std::size_t(id) * N], &Boxes[std::size_t(id) * N] + N);
    for (auto c : boxes) Occupied[c] = true;
    Distances(node.Player);
    for (std::size_t i = 0; i < N; ++i) {
      const int b = boxes[i];
      for (int d = 0; d < kDirs; ++d) {
        const int from = B.Step[(d + 2) % 4][std::size_t(b)];
        const int to = B.Step[d][std::size_t(b)];
        // The player must reach the cell behind the box, and the box may only enter an empty live
        // cell.
        if (from < 0 || to < 0 || Dist[std::size_t(from)] == kInf) continue;
        if (Occupied[std::size_t(to)] || !B.Live[std::size_t(to)]) continue;
        // The push is applied to Occupied just for the deadlock test, then undone before the next
        // candidate.
        Occupied[std::size_t(b)] = false;
        Occupied[std::size_t(to)] = true;
        const bool dead = Deadlocked(to);
        Occupied[std::size_t(to)] = false;
        Occupied[std::size_t(b)] = true;
        if (dead) continue;
        std::vector<std::uint16_t> next = boxes;
        next[i] = std::uint16_t(to);
        // Sorting keeps every stored box list in one order; the XOR key does not depend on the
        // order.
        std::sort(next.begin(), next.end());
        // Example: a walk of 3 to from plus the push gives G + 4. The player ends on the box's old
        // cell b.
        Add(id, node.G + Dist[std::size_t(from)] + 1, std::uint16_t(b), std::uint8_t(d),
            std::uint16_t(from), next);
      }
    }
    for (auto c : boxes) Occupied[c] = false;
  }

  void Add(std::uint32_t parent, std::uint32_t g, std::uint16_t player, std::uint8_t dir,
           std::uint16_t from, const std::vector<std::uint16_t>& boxes) {
    // The player's exact cell matters for moves; it is always next to the box it pushed.
    std::uint64_t key = B.ZPlayer[player];
    for (auto c : boxes) key ^= B.ZBox[c];
    auto [it, fresh] = Seen.try_emplace(key, std::uint32_t(Nodes.size()));
    if (!fresh) {
      TNode& old = Nodes[it->second];
      // A revisit replaces the node only when strictly cheaper and queues a fresh entry. The
      // stored boxes stay, since the same key means the same box set.
      if (old.G <= g) return;
      old = {parent, g, player, dir, from};
      Open.emplace(g + std::uint32_t(Weight * H(boxes)), g, it->second);
      return;
    }
    Nodes.push_back({parent, g, player, dir, from});
    Boxes.insert(Boxes.end(), boxes.begin(), boxes.end());
    Open.emplace(g + std::uint32_t(Weight * H(boxes)), g, std::uint32_t(Nodes.size() - 1));
  }

  TSolution Rebuild(std::uint32_t id) {
    std::vector<std::uint32_t> chain;
    for (std::uint32_t n = id; n != kInf; n = Nodes[n].Parent) chain.push_back(n);
    std::reverse(chain.begin(), chain.end());
    TSolution s;
    for (std::size_t k = 1; k < chain.size(); ++k) {
      const TNode& prev = Nodes[chain[k - 1]];
      const TNode& cur = Nodes[chain[k]];
      const std::uint16_t* boxes = &Boxes[std::size_t(chain[k - 1]) * N];
      // Occupied is rebuilt from the parent's boxes, so each walk goes around the boxes as they
      // stood before that push.
      std::fill(Occupied.begin(), Occupied.end(), false);
      for (std::size_t i = 0; i < N; ++i) Occupied[boxes[i]] = true;
      // Each link adds the walk from the player's cell after the previous push to the push cell,
      // then the push letter.
      s.Moves += Walk(prev.Player, cur.PushFrom);
      s.Moves += kLetter[cur.PushDir];
      ++s.Pushes;
    }
    s.Expanded = Expanded;
    return s;
  }

  // The letters of a shortest walk with the boxes as obstacles.
  std::string Walk(int from, int to) {
    std::vector<int> back(B.Live.size(), -1);
    std::vector<int> dir(B.Live.size(), -1);
    std::deque<int> q{from};
    back[std::size_t(from)] = from;
    // The search stops as soon as the target cell is reached; back[from] = from marks the start
    // for the trace back.
    while (!q.empty() && back[std::size_t(to)] < 0) {
      const int c = q.front();
      q.pop_front();
      for (int d = 0; d < kDirs; ++d) {
        const int n = B.Step[d][std::size_t(c)];
        if (n < 0 || Occupied[std::size_t(n)] || back[std::size_t(n)] >= 0) continue;
        back[std::size_t(n)] = c;
        dir[std::size_t(n)] = d;
        q.push_back(n);
      }
    }
    std::string path;
    // The trace assumes the target cell was reached, which holds for push cells that Expand found
    // through Dist.
    for (int c = to; c != from; c = back[std::size_t(c)]) path += kLetter[dir[std::size_t(c)]];
    std::reverse(path.begin(), path.end());
    return path;
  }

  const TBoard& B;
  std::size_t N;
  std::size_t MaxStates;
  double Weight;
  std::vector<TNode> Nodes;
  std::vector<std::uint16_t> Boxes;  // N per node
  std::unordered_map<std::uint64_t, std::uint32_t> Seen;
  std::priority_queue<TEntry, std::vector<TEntry>, std::greater<>> Open;
  std::vector<bool> Occupied;
  std::vector<std::uint32_t> Dist;
};

}  // namespace

std::optional<TPushFigures> MeasurePushes(const TPuzzle& P, const std::string& Moves) {
  std::vector<int> boxAt(P.Wall.size(), -1);  // which box stands on a cell
  for (std::size_t i = 0; i < P.Boxes.size(); ++i) boxAt[std::size_t(P.Boxes[i])] = int(i);
  auto open = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < P.W && y < P.H && !P.Wall[std::size_t(y * P.W + x)];
  };
  TPushFigures f;
  int player = P.Player, lastBox = -1, lastDir = -1;
  bool stepped = true;  // a step since the last push ends a line
  for (const char letter : Moves) {
    const int d = int(std::find(kLetter, kLetter + kDirs, letter) - kLetter);
    if (d == kDirs) return std::nullopt;
    const int x = player % P.W + kDx[d], y = player / P.W + kDy[d];
    if (!open(x, y)) return std::nullopt;
    const int to = y * P.W + x;
    const int box = boxAt[std::size_t(to)];
    if (box < 0) {
      player = to;
      stepped = true;
      continue;
    }
    if (!open(x + kDx[d], y + kDy[d])) return std::nullopt;
    // The cell beyond uses the same row-major offsets as to.
    const int beyond = to + kDy[d] * P.W + kDx[d];
    if (boxAt[std::size_t(beyond)] >= 0) return std::nullopt;
    boxAt[std::size_t(beyond)] = box;
    boxAt[std::size_t(to)] = -1;
    if (f.FirstPushFrom < 0) f.FirstPushFrom = player;
    player = to;
    if (lastBox >= 0 && box != lastBox) ++f.BoxChanges;
    if (stepped || box != lastBox || d != lastDir) ++f.BoxLines;
    lastBox = box;
    lastDir = d;
    stepped = false;
  }
  return f;
}

std::optional<TSolution> Solve(const TPuzzle& P, const TSolveLimits& Limits) {
  const TBoard board(P);
  // A box starting on a dead cell can never reach a target, so the search is skipped.
  for (int c : P.Boxes) {
    if (!board.Live[std::size_t(c)]) return std::nullopt;
  }
  // Only a result from the weight-1 run is marked Optimal.
  TSearch optimal(board, Limits.MaxStates, 1.0);
  if (auto s = optimal.Run()) {
    s->Optimal = true;
    return s;
  }
  if (optimal.States() <= Limits.MaxStates) return std::nullopt;  // searched all: unsolvable
  std::size_t effort = optimal.Expanded;
  // The fallback runs get four times the state cap. Expanded adds up every run, so the figure
  // includes the failed searches.
  for (double w : {Limits.Weight, Limits.Weight * 3}) {
    TSearch greedy(board, Limits.MaxStates * 4, w);
    auto s = greedy.Run();
    effort += greedy.Expanded;
    if (s) {
      s->Expanded = effort;
      return s;
    }
  }
  return std::nullopt;
}

}  // namespace tw::levels
