#include "solve/Search.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <queue>
#include <stdexcept>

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

struct TNode {
  std::uint32_t Parent;
  std::uint32_t G;       // the cost searched: pushes, or moves with the exact cell
  std::uint32_t Moves;   // moves from the start, walks included
  std::uint16_t Player;  // where the player stands: after a push, the box's cell before it
  std::uint16_t Key;     // the player's cell, or the first cell of the player's area
  std::uint8_t Dir;      // the push that made the state
  std::uint8_t Steps;    // how many times it was pushed that way (a tunnel's length)
};

struct TEntry {
  std::uint32_t F, G, Moves, Id;
  // Lowest F first; among equals the deepest, which is nearer a goal, then the fewest moves.
  bool operator<(const TEntry& O) const {
    if (F != O.F) return F > O.F;
    if (G != O.G) return G < O.G;
    return Moves > O.Moves;
  }
};

}  // namespace

struct TSearch::TImpl {
  TImpl(const TLevelMap& Map, const TPassSettings& Pass, const TSolveOptions& Options,
        TMeter& Meter)
      : FMap(Map),
        FPass(Pass),
        FOptions(Options),
        FCost(Map),
        FWidth(Map.Cells() <= 256 ? 1 : 2),
        FNodes(TMetered<TNode>(&Meter)),
        FBoxes(TMetered<std::uint8_t>(&Meter)),
        FTable(TMetered<std::uint32_t>(&Meter)),
        FOpen(std::less<TEntry>(), TMeteredVector<TEntry>(TMetered<TEntry>(&Meter))),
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
    try {
      FN = Boxes.size();
      std::sort(Boxes.begin(), Boxes.end());
      FTable.assign(1024, kNone);
      FPacked.resize(FN * FWidth);
      FCurrent.resize(FN);
      for (std::uint16_t b : Boxes) FOccupied[b] = 1;
      const std::uint16_t key = Key(Player);
      for (std::uint16_t b : Boxes) FOccupied[b] = 0;
      if (!Add(kNone, 0, 0, std::uint16_t(Player), key, 0, 0, Boxes.data())) return TEnd::States;
      std::size_t sinceClock = 0;
      while (!FOpen.empty()) {
        const TEntry e = FOpen.top();
        FOpen.pop();
        if (e.G != FNodes[e.Id].G) continue;  // reached more cheaply since it was queued
        Unpack(e.Id, FCurrent.data());
        if (Solved(FCurrent.data())) {
          FGoal = e.Id;
          return TEnd::Found;
        }
        // Every expansion: on a large level one can take milliseconds, and the window waits
        // for a cancelled search to end.
        if (FOptions.Stop && FOptions.Stop->load(std::memory_order_relaxed)) return TEnd::Stopped;
        if (++sinceClock == 256) {
          sinceClock = 0;
          if (TClock::now() >= FPass.Deadline) return TEnd::Time;
        }
        ++FExpanded;
        if (FOptions.Progress && (FExpanded & 16383) == 0) FOptions.Progress(Used());
        if (!Expand(e.Id)) return TEnd::States;
      }
      return TEnd::Exhausted;
    } catch (const TOverBudget&) {
      return TEnd::Memory;
    } catch (const std::bad_alloc&) {
      return TEnd::Memory;
    }
  }

  std::vector<std::uint8_t> Keys(int& Pushes) {
    std::vector<std::uint32_t> chain;
    for (std::uint32_t n = FGoal; n != kNone; n = FNodes[n].Parent) chain.push_back(n);
    std::reverse(chain.begin(), chain.end());
    std::vector<std::uint8_t> keys;
    Pushes = 0;
    for (std::size_t k = 1; k < chain.size(); ++k) {
      const TNode& before = FNodes[chain[k - 1]];
      const TNode& push = FNodes[chain[k]];
      Unpack(chain[k - 1], FCurrent.data());
      for (std::size_t i = 0; i < FN; ++i) FOccupied[FCurrent[i]] = 1;
      const int back = (push.Dir + 2) % 4;
      int from = push.Player;
      for (int s = 0; s < push.Steps; ++s) from = FMap.Next(from, back);
      Walk(before.Player, from, keys);
      for (std::size_t i = 0; i < FN; ++i) FOccupied[FCurrent[i]] = 0;
      keys.insert(keys.end(), push.Steps, kStepKeys[push.Dir]);
      Pushes += push.Steps;
    }
    return keys;
  }

  // A box set is stored as its sorted cell numbers, a byte each where the level has at most
  // 256 cells.
  void Pack(const std::uint16_t* Boxes, std::uint8_t* Out) const {
    if (FWidth == 1) {
      for (std::size_t i = 0; i < FN; ++i) Out[i] = std::uint8_t(Boxes[i]);
    } else {
      for (std::size_t i = 0; i < FN; ++i) {
        Out[2 * i] = std::uint8_t(Boxes[i] >> 8);
        Out[2 * i + 1] = std::uint8_t(Boxes[i]);
      }
    }
  }

  void Unpack(std::uint32_t Id, std::uint16_t* Out) const {
    const std::uint8_t* p = &FBoxes[std::size_t(Id) * FN * FWidth];
    if (FWidth == 1) {
      for (std::size_t i = 0; i < FN; ++i) Out[i] = p[i];
    } else {
      for (std::size_t i = 0; i < FN; ++i) Out[i] = std::uint16_t(p[2 * i] << 8 | p[2 * i + 1]);
    }
  }

  bool Solved(const std::uint16_t* Boxes) const {
    for (std::size_t i = 0; i < FN; ++i) {
      if (!FMap.Target(Boxes[i])) return false;
    }
    return true;
  }

  double Used() const {
    const TMeter& m = *FNodes.get_allocator().Meter();
    return std::max(double(FNodes.size()) / double(std::max<std::size_t>(1, FPass.MaxStates)),
                    double(m.Live) / double(std::max<std::size_t>(1, m.Max)));
  }

  // Walking distances from Player with the boxes in FOccupied as obstacles; reached cells
  // carry the current stamp.
  void Flood(int Player) {
    if (++FRound == 0) Restamp();
    FQueue.clear();
    FQueue.push_back(Player);
    FStamp[std::size_t(Player)] = FRound;
    FDist[std::size_t(Player)] = 0;
    for (std::size_t q = 0; q < FQueue.size(); ++q) {
      const int c = FQueue[q];
      for (int d = 0; d < kStepCount; ++d) {
        const int n = FMap.Next(c, d);
        if (n < 0 || FOccupied[std::size_t(n)] || FStamp[std::size_t(n)] == FRound) continue;
        FStamp[std::size_t(n)] = FRound;
        FDist[std::size_t(n)] = FDist[std::size_t(c)] + 1;
        FQueue.push_back(n);
      }
    }
  }

  // The first cell of the player's area; the boxes in FOccupied bound it.
  std::uint16_t Key(int Player) {
    if (FPass.Exact) return std::uint16_t(Player);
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

  // The children of state Id, whose boxes Run has unpacked into FCurrent.
  bool Expand(std::uint32_t Id) {
    const TNode node = FNodes[Id];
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
        const int from = FMap.Next(b, (d + 2) % 4);
        int to = FMap.Next(b, d);
        if (from < 0 || to < 0 || FReach[std::size_t(from)] != reached) continue;
        if (FOccupied[std::size_t(to)] || FMap.Dead(to)) continue;
        // Into a tunnel with the player behind: on until the box leaves it, meets a target or
        // can go no further. Stopping halfway would only close the tunnel.
        int player = b, steps = 1;
        if (FPass.Tunnels) {
          while (steps < 255 && !FMap.Target(to) && FMap.Tunnel(to, d) && FMap.Tunnel(player, d)) {
            const int next = FMap.Next(to, d);
            if (next < 0 || FOccupied[std::size_t(next)] || FMap.Dead(next)) break;
            player = to;
            to = next;
            ++steps;
          }
        }
        FOccupied[std::size_t(b)] = 0;
        FOccupied[std::size_t(to)] = 1;
        if (!FMap.FrozenOffTarget(FOccupied, to)) {
          FChild = FCurrent;
          FChild[i] = std::uint16_t(to);
          std::sort(FChild.begin(), FChild.end());
          const std::uint32_t walk = FWalk[std::size_t(from)] + std::uint32_t(steps);
          const std::uint32_t g = node.G + (FPass.Exact ? walk : std::uint32_t(steps));
          room = Add(Id, g, node.Moves + walk, std::uint16_t(player), Key(player), std::uint8_t(d),
                     std::uint8_t(steps), FChild.data());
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

  // Queues a state reached with cost G, unless it is known at no higher cost. False when the
  // states are all spent; throws TOverBudget when the bytes are.
  bool Add(std::uint32_t Parent, std::uint32_t G, std::uint32_t Moves, std::uint16_t Player,
           std::uint16_t Key, std::uint8_t Dir, std::uint8_t Steps, const std::uint16_t* Boxes) {
    Pack(Boxes, FPacked.data());
    const std::size_t width = FN * FWidth;
    std::size_t slot = std::size_t(Hash(Boxes, Key)) & (FTable.size() - 1);
    for (; FTable[slot] != kNone; slot = (slot + 1) & (FTable.size() - 1)) {
      const std::uint32_t id = FTable[slot];
      TNode& old = FNodes[id];
      if (old.Key != Key ||
          (width && std::memcmp(&FBoxes[std::size_t(id) * width], FPacked.data(), width) != 0)) {
        continue;
      }
      if (old.G < G || (old.G == G && old.Moves <= Moves)) return true;
      const bool cheaper = G < old.G;
      old = {Parent, G, Moves, Player, Key, Dir, Steps};
      // The same cost by fewer moves: the way there changes, not the state's place in line.
      if (cheaper) FOpen.push({G + FWeight() * std::uint32_t(FCost.Cost(Boxes, FN)), G, Moves, id});
      return true;
    }
    const int h = FCost.Cost(Boxes, FN);
    if (h >= kNoMatch) return true;  // some box can reach no target of its own
    if (FNodes.size() >= FPass.MaxStates || FNodes.size() >= kNone - 1) return false;
    const auto id = std::uint32_t(FNodes.size());
    FNodes.push_back({Parent, G, Moves, Player, Key, Dir, Steps});
    FBoxes.insert(FBoxes.end(), FPacked.begin(), FPacked.end());
    FTable[slot] = id;
    FOpen.push({G + FWeight() * std::uint32_t(h), G, Moves, id});
    if (FNodes.size() * 2 > FTable.size()) Grow();
    return true;
  }

  std::uint32_t FWeight() const { return std::uint32_t(FPass.Weight); }

  void Grow() {
    TMeteredVector<std::uint32_t> table(FTable.size() * 2, kNone, FTable.get_allocator());
    std::vector<std::uint16_t> boxes(FN);
    for (std::uint32_t id = 0; id < FNodes.size(); ++id) {
      Unpack(id, boxes.data());
      std::size_t slot = std::size_t(Hash(boxes.data(), FNodes[id].Key)) & (table.size() - 1);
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
  TPassSettings FPass;
  const TSolveOptions& FOptions;
  TAssignment FCost;
  std::size_t FWidth;
  std::size_t FN = 0;
  TMeteredVector<TNode> FNodes;
  TMeteredVector<std::uint8_t> FBoxes;   // FN * FWidth bytes per node, in order
  TMeteredVector<std::uint32_t> FTable;  // node ids by hash, open addressing
  std::priority_queue<TEntry, TMeteredVector<TEntry>> FOpen;
  std::vector<std::uint64_t> FZBox, FZPlayer;
  std::vector<std::uint8_t> FOccupied;
  // Stamps and distances of a flood, and a second set that keeps the expansion's own flood
  // while the children's keys are worked out; FRound numbers the floods of both.
  std::vector<std::uint32_t> FReach, FDist, FWalk, FStamp;
  std::uint32_t FRound = 0;
  std::vector<int> FQueue;
  std::vector<std::uint16_t> FCurrent, FChild;  // the boxes of the state at hand, of a child
  std::vector<std::uint8_t> FPacked;
  std::uint32_t FGoal = kNone;
  std::size_t FExpanded = 0;
};

TSearch::TSearch(const TLevelMap& Map, const TPassSettings& Pass, const TSolveOptions& Options,
                 TMeter& Meter)
    : F(std::make_unique<TImpl>(Map, Pass, Options, Meter)) {}

TSearch::~TSearch() = default;

TSearch::TEnd TSearch::Run(std::vector<std::uint16_t> Boxes, int Player) {
  return F->Run(std::move(Boxes), Player);
}

std::vector<std::uint8_t> TSearch::Keys(int& Pushes) {
  return F->Keys(Pushes);
}

std::size_t TSearch::Expanded() const {
  return F->FExpanded;
}

}  // namespace tw
