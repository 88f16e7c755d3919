#include "solve/Search.h"

#include "solve/Assignment.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <queue>
#include <stdexcept>

namespace tw {
namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint8_t kRoomFill = 0;

struct TNode {
  std::uint32_t Parent;
  std::uint32_t G;       // the cost searched: pushes, or moves with the exact cell
  std::uint32_t Moves;   // moves from the start, walks included
  std::uint16_t Player;  // where the player stands: after a push, the box's cell before it
  std::uint16_t Key;     // the player's cell, or the first cell of the player's area
  std::uint16_t Pushes;  // from the start, with a cap on pushes only (else 0)
  std::uint8_t Dir;      // the push that made the state
  std::uint8_t Steps;    // how many times it was pushed that way (a tunnel's length), or
                         // kRoomFill: taken into the targets' room to its place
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
        FStamp(std::size_t(Map.Cells()), 0),
        FRegion(std::size_t(Map.Cells()), -1) {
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
      if (!Add(kNone, 0, 0, 0, std::uint16_t(Player), key, 0, 0, Boxes.data())) {
        return TEnd::States;
      }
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
      if (push.Steps == kRoomFill) {
        const TGoalRoom& goal = *FPass.Room;
        const int filled = Filled();
        Walk(before.Player, FMap.Next(goal.Entrance, back), keys);
        for (std::size_t i = 0; i < FN; ++i) FOccupied[FCurrent[i]] = 0;
        const TGoalRoom::TFill& fill = goal.Fills[std::size_t(filled)];
        keys.insert(keys.end(), fill.Keys.begin(), fill.Keys.end());
        Pushes += fill.Pushes;
        FUsedRoom = true;
        continue;
      }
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
    FCost.Prepare(FCurrent.data(), FN);
    for (std::uint16_t b : FCurrent) FOccupied[b] = 1;
    Flood(node.Player);
    // The children's keys flood again: keep what the pushes need.
    std::swap(FStamp, FReach);
    std::swap(FDist, FWalk);
    const std::uint32_t reached = FRound;
    const int corral = FPass.Corrals ? Corral(reached) : kAnyCorral;
    bool room = corral != kLostCorral;
    const int filled = Filled();
    const TGoalRoom* goal = FPass.Room;
    for (std::size_t i = 0; i < FN && room; ++i) {
      const int b = FCurrent[i];
      if (corral >= 0 && FRegion[std::size_t(b)] != corral) continue;
      if (goal && goal->Inside[std::size_t(b)]) continue;  // in its place for good
      for (int d = 0; d < kStepCount && room; ++d) {
        const int from = FMap.Next(b, (d + 2) % 4);
        int to = FMap.Next(b, d);
        if (from < 0 || to < 0 || FReach[std::size_t(from)] != reached) continue;
        if (FOccupied[std::size_t(to)] || FMap.Dead(to)) continue;
        if (corral >= 0 && FRegion[std::size_t(to)] != corral) continue;
        int player = b, steps = 1;
        std::uint32_t walk = FWalk[std::size_t(from)] + 1;
        std::uint8_t kind = 1;
        if (goal && b == goal->Entrance && d == goal->Inward) {
          // Into the targets' room: on to the next target of the filling order.
          if (filled < 0) continue;
          const TGoalRoom::TFill& fill = goal->Fills[std::size_t(filled)];
          to = fill.Target;
          if (FOccupied[std::size_t(to)]) continue;
          player = fill.Player;
          steps = fill.Pushes;
          walk = FWalk[std::size_t(from)] + std::uint32_t(fill.Keys.size());
          kind = kRoomFill;
        }
        // Into a tunnel with the player behind: on until the box leaves it, meets a target or
        // can go no further. Stopping halfway would only close the tunnel.
        if (FPass.Tunnels && kind != kRoomFill) {
          while (steps < 255 && !FMap.Target(to) && FMap.Tunnel(to, d) && FMap.Tunnel(player, d) &&
                 !(goal && to == goal->Entrance)) {
            const int next = FMap.Next(to, d);
            if (next < 0 || FOccupied[std::size_t(next)] || FMap.Dead(next)) break;
            player = to;
            to = next;
            ++steps;
            ++walk;
          }
          kind = std::uint8_t(steps);
        }
        FOccupied[std::size_t(b)] = 0;
        FOccupied[std::size_t(to)] = 1;
        if (!FMap.FrozenOffTarget(FOccupied, to) &&
            !(FPass.Pairs && FPass.Pairs->Lost(FOccupied, to))) {
          FChild = FCurrent;
          FChild[i] = std::uint16_t(to);
          std::sort(FChild.begin(), FChild.end());
          FMovedRow = int(i);
          FMovedCell = to;
          const std::uint32_t g = node.G + (FPass.Exact ? walk : std::uint32_t(steps));
          const auto pushes = std::uint16_t(FPass.MaxPushes ? node.Pushes + steps : 0);
          room = Add(Id, g, node.Moves + walk, pushes, std::uint16_t(player), Key(player),
                     std::uint8_t(d), kind, FChild.data());
        }
        FOccupied[std::size_t(to)] = 0;
        FOccupied[std::size_t(b)] = 1;
      }
    }
    for (std::uint16_t b : FCurrent) FOccupied[b] = 0;
    std::swap(FStamp, FReach);
    std::swap(FDist, FWalk);
    return room || corral == kLostCorral;
  }

  // The boxes in the targets' room when they are the filling order's first ones, so the next
  // box in takes the next place; -1 when no box can go in.
  int Filled() const {
    const TGoalRoom* goal = FPass.Room;
    if (!goal) return -1;
    int inside = 0;
    for (const std::uint16_t b : FCurrent) inside += goal->Inside[b];
    for (const std::uint16_t b : FCurrent) {
      if (goal->Inside[b] && goal->Rank[b] >= inside) return -1;
    }
    return inside < int(goal->Fills.size()) ? inside : -1;
  }

  static constexpr int kAnyCorral = -1;   // push any box
  static constexpr int kLostCorral = -2;  // no push can win

  // A corral is an area the player cannot reach, with the boxes that fence it: the cells beyond
  // the player's area (FReach at Reached) joined as neighbours, boxes included. Until one of
  // its boxes moves it stays as it is, and that first push must come from the player's area.
  // When none of its boxes can ever be pushed but into it, and it still holds work (a box off
  // a target, a target without a box), every way to win pushes one of them into it first, and
  // pushing it first costs no extra push: only those pushes need trying. The corral with the
  // fewest such pushes is returned; kLostCorral when one has none, kAnyCorral when no corral
  // qualifies. FRegion numbers the corrals by cell.
  int Corral(std::uint32_t Reached) {
    FRegion.assign(FRegion.size(), -1);
    int regions = 0;
    for (int c = 0; c < FMap.Cells(); ++c) {
      if (FReach[std::size_t(c)] == Reached || FRegion[std::size_t(c)] >= 0) continue;
      FCorralQueue.assign(1, c);
      FRegion[std::size_t(c)] = regions;
      for (std::size_t q = 0; q < FCorralQueue.size(); ++q) {
        for (const int n : FMap.Neighbours(FCorralQueue[q])) {
          if (n < 0 || FReach[std::size_t(n)] == Reached || FRegion[std::size_t(n)] >= 0) continue;
          FRegion[std::size_t(n)] = regions;
          FCorralQueue.push_back(n);
        }
      }
      ++regions;
    }
    // Per corral: pushes into it, whether work is left, whether a push can leave it.
    FCorralPushes.assign(std::size_t(regions), 0);
    FCorralWork.assign(std::size_t(regions), 0);
    FCorralOpen.assign(std::size_t(regions), 0);
    // The targets' room fills by its own order, not by the corrals' pushes.
    if (FPass.Room) {
      for (int c = 0; c < FMap.Cells(); ++c) {
        const int r = FRegion[std::size_t(c)];
        if (r >= 0 && FPass.Room->Inside[std::size_t(c)]) FCorralOpen[std::size_t(r)] = 1;
      }
    }
    for (const int t : FMap.Targets()) {
      const int r = FRegion[std::size_t(t)];
      if (r >= 0 && !FOccupied[std::size_t(t)]) FCorralWork[std::size_t(r)] = 1;
    }
    for (const std::uint16_t b : FCurrent) {
      const auto r = std::size_t(FRegion[b]);
      if (!FMap.Target(b)) FCorralWork[r] = 1;
      for (int d = 0; d < kStepCount; ++d) {
        const int from = FMap.Next(b, (d + 2) % 4);
        const int to = FMap.Next(b, d);
        if (from < 0 || to < 0 || FReach[std::size_t(from)] != Reached) continue;
        if (FOccupied[std::size_t(to)] || FMap.Dead(to)) continue;
        if (FRegion[std::size_t(to)] == int(r)) {
          ++FCorralPushes[r];
        } else {
          FCorralOpen[r] = 1;
        }
      }
    }
    int best = kAnyCorral;
    for (int r = 0; r < regions; ++r) {
      const auto k = std::size_t(r);
      if (FCorralOpen[k] || !FCorralWork[k]) continue;
      if (FCorralPushes[k] == 0) return kLostCorral;
      if (best < 0 || FCorralPushes[k] < FCorralPushes[std::size_t(best)]) best = r;
    }
    return best;
  }

  std::uint64_t Hash(const std::uint16_t* Boxes, std::uint16_t Key, std::uint16_t Pushes) const {
    std::uint64_t h = FZPlayer[Key] ^ (std::uint64_t(Pushes) * 0x9E3779B97F4A7C15ull);
    for (std::size_t i = 0; i < FN; ++i) h ^= FZBox[Boxes[i]];
    return h;
  }

  // Queues a state reached with cost G, unless it is known at no higher cost. False when the
  // states are all spent; throws TOverBudget when the bytes are.
  bool Add(std::uint32_t Parent, std::uint32_t G, std::uint32_t Moves, std::uint16_t Pushes,
           std::uint16_t Player, std::uint16_t Key, std::uint8_t Dir, std::uint8_t Steps,
           const std::uint16_t* Boxes) {
    Pack(Boxes, FPacked.data());
    const std::size_t width = FN * FWidth;
    std::size_t slot = std::size_t(Hash(Boxes, Key, Pushes)) & (FTable.size() - 1);
    for (; FTable[slot] != kNone; slot = (slot + 1) & (FTable.size() - 1)) {
      const std::uint32_t id = FTable[slot];
      TNode& old = FNodes[id];
      if (old.Key != Key || old.Pushes != Pushes ||
          (width && std::memcmp(&FBoxes[std::size_t(id) * width], FPacked.data(), width) != 0)) {
        continue;
      }
      if (old.G < G || (old.G == G && old.Moves <= Moves)) return true;
      const bool cheaper = G < old.G;
      old = {Parent, G, Moves, Player, Key, Pushes, Dir, Steps};
      // The same cost by fewer moves: the way there changes, not the state's place in line.
      if (cheaper) FOpen.push({G + FWeight() * std::uint32_t(Estimate(Boxes)), G, Moves, id});
      return true;
    }
    const int h = Estimate(Boxes);
    if (h >= kNoMatch) return true;  // some box can reach no target of its own
    if (FPass.MaxPushes && int(Pushes) + h > FPass.MaxPushes) return true;
    if (FNodes.size() >= FPass.MaxStates || FNodes.size() >= kNone - 1) return false;
    const auto id = std::uint32_t(FNodes.size());
    FNodes.push_back({Parent, G, Moves, Player, Key, Pushes, Dir, Steps});
    FBoxes.insert(FBoxes.end(), FPacked.begin(), FPacked.end());
    FTable[slot] = id;
    FOpen.push({G + FWeight() * std::uint32_t(h), G, Moves, id});
    if (FNodes.size() * 2 > FTable.size()) Grow();
    return true;
  }

  std::uint32_t FWeight() const { return std::uint32_t(FPass.Weight); }

  // The estimate of Boxes: from scratch at the start, else from the state being expanded with
  // box FMovedRow moved to FMovedCell.
  int Estimate(const std::uint16_t* Boxes) {
    return FMovedRow < 0 ? FCost.Cost(Boxes, FN)
                         : FCost.Moved(std::size_t(FMovedRow), std::uint16_t(FMovedCell));
  }

  void Grow() {
    TMeteredVector<std::uint32_t> table(FTable.size() * 2, kNone, FTable.get_allocator());
    std::vector<std::uint16_t> boxes(FN);
    for (std::uint32_t id = 0; id < FNodes.size(); ++id) {
      Unpack(id, boxes.data());
      const TNode& node = FNodes[id];
      std::size_t slot =
          std::size_t(Hash(boxes.data(), node.Key, node.Pushes)) & (table.size() - 1);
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
  int FMovedRow = -1, FMovedCell = 0;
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
  std::vector<int> FRegion, FCorralQueue, FCorralPushes;  // corrals by cell, their pushes
  std::vector<std::uint8_t> FCorralWork, FCorralOpen;
  std::uint32_t FGoal = kNone;
  std::size_t FExpanded = 0;
  bool FUsedRoom = false;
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

bool TSearch::UsedRoom() const {
  return F->FUsedRoom;
}

}  // namespace tw
