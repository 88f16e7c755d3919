#include "solve/Solver.h"

#include <algorithm>
#include <limits>
#include <queue>
#include <stdexcept>

#include "solve/LevelMap.h"

namespace tw {
namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
constexpr int kNoMatch = 1 << 20;  // a cost no assignment of boxes to targets reaches

// The fewest pushes that put every box on a target of its own, other boxes ignored: a lower
// bound for pushes and for moves alike. Targets are assigned by the Hungarian method.
class TAssignment {
 public:
  explicit TAssignment(const TLevelMap& Map) : FMap(Map) {}

  // kNoMatch or more when no assignment exists.
  int Cost(const std::uint16_t* Boxes, std::size_t N) {
    const std::size_t m = FMap.Targets().size();
    if (N > m) return kNoMatch;
    if (N > kMatchedBoxes) return Nearest(Boxes, N);
    FU.assign(N + 1, 0);
    FV.assign(m + 1, 0);
    FP.assign(m + 1, 0);
    FWay.assign(m + 1, 0);
    for (std::size_t i = 1; i <= N; ++i) {
      FP[0] = i;
      std::size_t j0 = 0;
      FMin.assign(m + 1, std::numeric_limits<int>::max());
      FUsed.assign(m + 1, 0);
      do {
        FUsed[j0] = 1;
        const std::size_t i0 = FP[j0];
        int delta = std::numeric_limits<int>::max();
        std::size_t j1 = 0;
        for (std::size_t j = 1; j <= m; ++j) {
          if (FUsed[j]) continue;
          const int cur = CostOf(Boxes[i0 - 1], j - 1) - FU[i0] - FV[j];
          if (cur < FMin[j]) {
            FMin[j] = cur;
            FWay[j] = j0;
          }
          if (FMin[j] < delta) {
            delta = FMin[j];
            j1 = j;
          }
        }
        for (std::size_t j = 0; j <= m; ++j) {
          if (FUsed[j]) {
            FU[FP[j]] += delta;
            FV[j] -= delta;
          } else {
            FMin[j] -= delta;
          }
        }
        j0 = j1;
      } while (FP[j0] != 0);
      do {
        const std::size_t j1 = FWay[j0];
        FP[j0] = FP[j1];
        j0 = j1;
      } while (j0 != 0);
    }
    return -FV[0];
  }

 private:
  // The assignment costs the cube of the boxes: past this many, each box's nearest target,
  // a weaker bound that keeps a large level's search moving.
  static constexpr std::size_t kMatchedBoxes = 40;

  int Nearest(const std::uint16_t* Boxes, std::size_t N) const {
    int sum = 0;
    for (std::size_t i = 0; i < N; ++i) {
      int best = kNoMatch;
      for (std::size_t k = 0; k < FMap.Targets().size(); ++k)
        best = std::min(best, CostOf(Boxes[i], k));
      if (best >= kNoMatch) return kNoMatch;
      sum += best;
    }
    return sum;
  }

  int CostOf(std::uint16_t Box, std::size_t Target) const {
    const std::uint16_t d = FMap.PushesTo(Target, Box);
    return d == kFar ? kNoMatch : int(d);
  }

  const TLevelMap& FMap;
  std::vector<int> FU, FV, FMin;
  std::vector<std::size_t> FP, FWay;
  std::vector<std::uint8_t> FUsed;
};

// One pass of best-first search from push to push. With the player's exact cell in the state
// and a weight of 1 it finds fewest moves; with only the player's area, fewest pushes; a
// weight above 1 trades that for speed.
class TSearch {
 public:
  enum class TEnd { Found, Exhausted, Budget, Stopped };

  TSearch(const TLevelMap& Map, bool ExactPlayer, int Weight, const TSolveOptions& Options,
          std::size_t MaxStates, std::size_t MaxBytes)
      : FMap(Map),
        FExact(ExactPlayer),
        FWeight(Weight),
        FOptions(Options),
        FMaxStates(MaxStates),
        FMaxBytes(MaxBytes),
        FCost(Map),
        FOccupied(std::size_t(Map.Cells()), 0),
        FReach(std::size_t(Map.Cells()), 0),
        FDist(std::size_t(Map.Cells()), 0),
        FWalk(std::size_t(Map.Cells()), 0),
        FStamp(std::size_t(Map.Cells()), 0) {
    std::uint64_t s = 0x9E3779B97F4A7C15ull;
    auto next = [&s] {
      s ^= s << 13;
      s ^= s >> 7;
      s ^= s << 17;
      return s;
    };
    FZBox.resize(std::size_t(Map.Cells()));
    FZPlayer.resize(std::size_t(Map.Cells()));
    for (auto& z : FZBox) z = next();
    for (auto& z : FZPlayer) z = next();
  }

  TEnd Run(std::vector<std::uint16_t> Boxes, int Player) {
    FN = Boxes.size();
    std::sort(Boxes.begin(), Boxes.end());
    FTable.assign(1024, kNone);
    for (std::uint16_t b : Boxes) FOccupied[b] = 1;
    const std::uint16_t key = Key(Player);
    for (std::uint16_t b : Boxes) FOccupied[b] = 0;
    if (!Add(kNone, 0, std::uint16_t(Player), key, 0, Boxes.data())) return TEnd::Budget;
    while (!FOpen.empty()) {
      const TEntry e = FOpen.top();
      FOpen.pop();
      if (e.G != FNodes[e.Id].G) continue;  // reached more cheaply since it was queued
      if (Solved(BoxesOf(e.Id))) {
        FGoal = e.Id;
        return TEnd::Found;
      }
      // Every expansion: on a large level one can take milliseconds, and the window waits for
      // a cancelled search to end.
      if (FOptions.Stop && FOptions.Stop->load(std::memory_order_relaxed)) return TEnd::Stopped;
      ++FExpanded;
      if (FOptions.Progress && (FExpanded & 16383) == 0) FOptions.Progress(Used());
      if (!Expand(e.Id)) return TEnd::Budget;
    }
    return TEnd::Exhausted;
  }

  // The keys from the start to the goal found: each push preceded by the walk to it.
  std::vector<std::uint8_t> Keys(int& Pushes) {
    std::vector<std::uint32_t> chain;
    for (std::uint32_t n = FGoal; n != kNone; n = FNodes[n].Parent) chain.push_back(n);
    std::reverse(chain.begin(), chain.end());
    std::vector<std::uint8_t> keys;
    for (std::size_t k = 1; k < chain.size(); ++k) {
      const TNode& before = FNodes[chain[k - 1]];
      const TNode& push = FNodes[chain[k]];
      const std::uint16_t* boxes = BoxesOf(chain[k - 1]);
      for (std::size_t i = 0; i < FN; ++i) FOccupied[boxes[i]] = 1;
      const int from = FMap.Next(push.Player, (push.Dir + 2) % 4);
      Walk(before.Player, from, keys);
      for (std::size_t i = 0; i < FN; ++i) FOccupied[boxes[i]] = 0;
      keys.push_back(kStepKeys[push.Dir]);
    }
    Pushes = int(chain.size()) - 1;
    return keys;
  }

  std::size_t Expanded() const { return FExpanded; }
  std::size_t PeakBytes() const { return FPeakBytes; }

 private:
  struct TNode {
    std::uint32_t Parent;
    std::uint32_t G;
    std::uint16_t Player;  // where the player stands: after a push, the box's cell before it
    std::uint16_t Key;     // the player's cell, or the first cell of the player's area
    std::uint8_t Dir;      // the push that made the state
  };
  struct TEntry {
    std::uint32_t F, G, Id;
    // Lowest F first; among equals the deepest, which is nearer a goal.
    bool operator<(const TEntry& O) const { return F != O.F ? F > O.F : G < O.G; }
  };

  const std::uint16_t* BoxesOf(std::uint32_t Id) const { return &FBoxes[std::size_t(Id) * FN]; }

  bool Solved(const std::uint16_t* Boxes) const {
    for (std::size_t i = 0; i < FN; ++i) {
      if (!FMap.Target(Boxes[i])) return false;
    }
    return true;
  }

  double Used() const {
    return std::max(double(FNodes.size()) / double(FMaxStates),
                    double(Bytes()) / double(FMaxBytes));
  }

  std::size_t Bytes() const {
    return FNodes.capacity() * sizeof(TNode) + FHashes.capacity() * sizeof(std::uint64_t) +
           FBoxes.capacity() * sizeof(std::uint16_t) + FTable.capacity() * sizeof(std::uint32_t) +
           FOpen.size() * sizeof(TEntry);
  }

  // Walking distances from Player with the boxes in FOccupied as obstacles; reached cells
  // carry the current stamp. Returns the first (lowest) cell reached.
  int Flood(int Player) {
    if (++FRound == 0) Restamp();
    FQueue.clear();
    FQueue.push_back(Player);
    FStamp[std::size_t(Player)] = FRound;
    FDist[std::size_t(Player)] = 0;
    int lowest = Player;
    for (std::size_t q = 0; q < FQueue.size(); ++q) {
      const int c = FQueue[q];
      for (int d = 0; d < kStepCount; ++d) {
        const int n = FMap.Next(c, d);
        if (n < 0 || FOccupied[std::size_t(n)] || FStamp[std::size_t(n)] == FRound) continue;
        FStamp[std::size_t(n)] = FRound;
        FDist[std::size_t(n)] = FDist[std::size_t(c)] + 1;
        lowest = std::min(lowest, n);
        FQueue.push_back(n);
      }
    }
    return lowest;
  }

  // The first cell of the player's area; the boxes in FOccupied bound it.
  std::uint16_t Key(int Player) {
    if (FExact) return std::uint16_t(Player);
    if (++FRound == 0) Restamp();
    FQueue.clear();
    FQueue.push_back(Player);
    FStamp[std::size_t(Player)] = FRound;
    int lowest = Player;
    for (std::size_t q = 0; q < FQueue.size(); ++q) {
      for (const int n : FMap.Neighbours(FQueue[q])) {
        if (n < 0 || FOccupied[std::size_t(n)] || FStamp[std::size_t(n)] == FRound) continue;
        FStamp[std::size_t(n)] = FRound;
        lowest = std::min(lowest, n);
        FQueue.push_back(n);
      }
    }
    return std::uint16_t(lowest);
  }

  void Restamp() {
    std::fill(FStamp.begin(), FStamp.end(), 0);
    std::fill(FReach.begin(), FReach.end(), 0);
    FRound = 1;
  }

  bool Expand(std::uint32_t Id) {
    const TNode node = FNodes[Id];
    FCurrent.assign(BoxesOf(Id), BoxesOf(Id) + FN);
    for (std::uint16_t b : FCurrent) FOccupied[b] = 1;
    Flood(node.Player);
    // The children's keys flood again: keep what the pushes need.
    std::swap(FStamp, FReach);
    std::swap(FDist, FWalk);
    const std::uint32_t reached = FRound;
    bool room = true;
    for (std::size_t i = 0; i < FN && room; ++i) {
      const int b = FCurrent[i];
      for (int d = 0; d < kStepCount && room; ++d) {
        const int from = FMap.Next(b, (d + 2) % 4), to = FMap.Next(b, d);
        if (from < 0 || to < 0 || FReach[std::size_t(from)] != reached) continue;
        if (FOccupied[std::size_t(to)] || FMap.Dead(to)) continue;
        FOccupied[std::size_t(b)] = 0;
        FOccupied[std::size_t(to)] = 1;
        if (!FMap.FrozenOffTarget(FOccupied, to)) {
          FChild = FCurrent;
          FChild[i] = std::uint16_t(to);
          std::sort(FChild.begin(), FChild.end());
          const std::uint32_t g = node.G + 1 + (FExact ? FWalk[std::size_t(from)] : 0);
          room = Add(Id, g, std::uint16_t(b), Key(b), std::uint8_t(d), FChild.data());
        }
        FOccupied[std::size_t(to)] = 0;
        FOccupied[std::size_t(b)] = 1;
      }
    }
    for (std::uint16_t b : FCurrent) FOccupied[b] = 0;
    std::swap(FStamp, FReach);
    std::swap(FDist, FWalk);
    return room;
  }

  std::uint64_t Hash(const std::uint16_t* Boxes, std::uint16_t Key) const {
    std::uint64_t h = FZPlayer[Key];
    for (std::size_t i = 0; i < FN; ++i) h ^= FZBox[Boxes[i]];
    return h;
  }

  bool Same(std::uint32_t Id, const std::uint16_t* Boxes, std::uint16_t Key) const {
    return FNodes[Id].Key == Key && std::equal(Boxes, Boxes + FN, BoxesOf(Id));
  }

  // Queues a state reached with cost G, unless it is known at no higher cost. False when the
  // budget is spent.
  bool Add(std::uint32_t Parent, std::uint32_t G, std::uint16_t Player, std::uint16_t Key,
           std::uint8_t Dir, const std::uint16_t* Boxes) {
    const std::uint64_t hash = Hash(Boxes, Key);
    std::size_t slot = std::size_t(hash) & (FTable.size() - 1);
    for (; FTable[slot] != kNone; slot = (slot + 1) & (FTable.size() - 1)) {
      const std::uint32_t id = FTable[slot];
      if (FHashes[id] != hash || !Same(id, Boxes, Key)) continue;
      TNode& old = FNodes[id];
      if (old.G <= G) return true;
      old = {Parent, G, Player, Key, Dir};
      FOpen.push({G + FWeight * std::uint32_t(FCost.Cost(Boxes, FN)), G, id});
      return true;
    }
    const int h = FCost.Cost(Boxes, FN);
    if (h >= kNoMatch) return true;  // some box can reach no target of its own
    if (FNodes.size() >= FMaxStates || FNodes.size() >= kNone - 1) return false;
    const auto id = std::uint32_t(FNodes.size());
    FNodes.push_back({Parent, G, Player, Key, Dir});
    FHashes.push_back(hash);
    FBoxes.insert(FBoxes.end(), Boxes, Boxes + FN);
    FTable[slot] = id;
    FOpen.push({G + FWeight * std::uint32_t(h), G, id});
    if (FNodes.size() * 2 > FTable.size()) Grow();
    const std::size_t bytes = Bytes();
    FPeakBytes = std::max(FPeakBytes, bytes);
    return bytes <= FMaxBytes;
  }

  void Grow() {
    std::vector<std::uint32_t> table(FTable.size() * 2, kNone);
    for (std::uint32_t id = 0; id < FNodes.size(); ++id) {
      std::size_t slot = std::size_t(FHashes[id]) & (table.size() - 1);
      while (table[slot] != kNone) slot = (slot + 1) & (table.size() - 1);
      table[slot] = id;
    }
    FTable.swap(table);
  }

  // Appends the keys of a shortest walk from From to To around the boxes in FOccupied.
  void Walk(int From, int To, std::vector<std::uint8_t>& Keys) {
    Flood(To);  // distances to To, so each step from From goes one closer
    for (int c = From; c != To;) {
      int step = -1;
      for (int d = 0; d < kStepCount && step < 0; ++d) {
        const int n = FMap.Next(c, d);
        if (n >= 0 && FStamp[std::size_t(n)] == FRound &&
            FDist[std::size_t(n)] + 1 == FDist[std::size_t(c)]) {
          step = d;
        }
      }
      if (step < 0) throw std::logic_error("the solver lost the player's way");
      Keys.push_back(kStepKeys[std::size_t(step)]);
      c = FMap.Next(c, step);
    }
  }

  const TLevelMap& FMap;
  bool FExact;
  std::uint32_t FWeight;
  const TSolveOptions& FOptions;
  std::size_t FMaxStates, FMaxBytes;
  TAssignment FCost;
  std::size_t FN = 0;
  std::vector<TNode> FNodes;
  std::vector<std::uint64_t> FHashes;
  std::vector<std::uint16_t> FBoxes;  // FN per node, in order
  std::vector<std::uint32_t> FTable;  // node ids by hash, open addressing
  std::priority_queue<TEntry> FOpen;
  std::vector<std::uint64_t> FZBox, FZPlayer;
  std::vector<std::uint8_t> FOccupied;
  // Stamps and distances of a flood, and a second set that keeps the expansion's own flood
  // while the children's keys are worked out; FRound numbers the floods of both.
  std::vector<std::uint32_t> FReach, FDist, FWalk, FStamp;
  std::uint32_t FRound = 0;
  std::vector<int> FQueue;
  std::vector<std::uint16_t> FCurrent, FChild;
  std::uint32_t FGoal = kNone;
  std::size_t FExpanded = 0;
  std::size_t FPeakBytes = 0;
};

// The board's rule must win with the keys, at the last one and not before.
void CheckWins(TBoard Board, const std::vector<std::uint8_t>& Keys) {
  for (std::size_t i = 0; i < Keys.size(); ++i) {
    const TMoveOutcome o = Board.ApplyKey(Keys[i]);
    if (!o.Moved() || o.Completes != (i + 1 == Keys.size())) {
      throw std::logic_error("the solver's moves do not win on the board");
    }
  }
}

}  // namespace

TSolveResult Solve(const TBoard& Board, const TSolveOptions& Options) {
  TSolveResult result;
  result.Verdict = TVerdict::Unsolvable;
  if (!Board.HasPlayer()) return result;
  const TLevelMap map(Board);
  const int player = map.Number(Board.Player());
  if (player < 0) return result;
  std::vector<std::uint16_t> boxes;
  std::vector<std::uint8_t> occupied(std::size_t(map.Cells()), 0);
  for (int c = 0; c < map.Cells(); ++c) {
    if (IsBoxCode(Board.Cell(map.Pos(c).X, map.Pos(c).Y))) {
      boxes.push_back(std::uint16_t(c));
      occupied[std::size_t(c)] = 1;
    }
  }
  for (const TCellPos& b : Board.Boxes()) {
    const int c = map.Number(b);
    if (c < 0 && Board.CellOrWall(b.X, b.Y) != ccBoxOnTarget) return result;  // out of reach
  }
  if (Board.AllBoxesOnTargets()) {
    result.Verdict = TVerdict::Solved;
    result.Optimal = true;
    return result;
  }
  for (const std::uint16_t b : boxes) {
    if (!map.Target(b) && (map.Dead(b) || map.FrozenOffTarget(occupied, b))) return result;
  }
  struct TPass {
    bool Exact;
    int Weight;
    std::size_t Share;  // of the budget, in quarters
  };
  const TSolveBudget& budget = Options.Budget;
  // Fewest moves needs the exact cell; a solution soon tries fewest pushes on part of the
  // budget, then weights the estimate to get any solution.
  const std::vector<TPass> passes = Options.Goal == TSolveGoal::FewestMoves
                                        ? std::vector<TPass>{{true, 1, 4}, {false, 3, 4}}
                                        : std::vector<TPass>{{false, 1, 1}, {false, 3, 4}};
  for (std::size_t k = 0; k < passes.size(); ++k) {
    const TPass& pass = passes[k];
    TSearch search(map, pass.Exact, pass.Weight, Options, budget.MaxStates / 4 * pass.Share,
                   budget.MaxBytes / 4 * pass.Share);
    const TSearch::TEnd end = search.Run(boxes, player);
    result.Expanded += search.Expanded();
    result.PeakBytes = std::max(result.PeakBytes, search.PeakBytes());
    switch (end) {
      case TSearch::TEnd::Found:
        result.Keys = search.Keys(result.Pushes);
        result.Verdict = TVerdict::Solved;
        result.Optimal = k == 0;
        CheckWins(Board, result.Keys);
        return result;
      case TSearch::TEnd::Exhausted:
        result.Verdict = TVerdict::Unsolvable;
        return result;
      case TSearch::TEnd::Stopped:
        result.Verdict = TVerdict::Stopped;
        return result;
      case TSearch::TEnd::Budget:
        result.Verdict = TVerdict::OutOfBudget;
        break;
    }
  }
  return result;
}

}  // namespace tw
