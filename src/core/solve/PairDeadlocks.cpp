#include "solve/PairDeadlocks.h"

#include <algorithm>
#include <queue>
#include <unordered_set>

namespace tw {
namespace {

// Two boxes alone on the map, searched toward both on targets, the nearest first.
class TPairSearch {
 public:
  TPairSearch(const TLevelMap& Map, std::size_t MaxStates)
      : FMap(Map),
        FMax(MaxStates),
        FBoxes(std::size_t(Map.Cells()), 0),
        FSeen(std::size_t(Map.Cells()), 0) {}

  std::size_t Spent() const { return FSpent; }

  // False only when no sequence of pushes from any side puts A and B on targets.
  bool Solvable(int A, int B) {
    struct TCount {
      std::size_t& Spent;
      const std::unordered_set<std::uint64_t>& Visited;
      ~TCount() { Spent += Visited.size(); }
    } count{FSpent, FVisited};
    FVisited.clear();
    FOpen = {};
    FBoxes[std::size_t(A)] = FBoxes[std::size_t(B)] = 1;
    // The player may stand in any area around the pair.
    for (const int box : {A, B}) {
      for (const int n : FMap.Neighbours(box)) {
        if (n >= 0 && !FBoxes[std::size_t(n)]) Queue(A, B, n);
      }
    }
    FBoxes[std::size_t(A)] = FBoxes[std::size_t(B)] = 0;
    while (!FOpen.empty()) {
      if (FVisited.size() > FMax) return true;  // not proved lost
      const TState s = FOpen.top();
      FOpen.pop();
      const int boxes[2] = {s.A, s.B};
      FBoxes[std::size_t(s.A)] = FBoxes[std::size_t(s.B)] = 1;
      Area(s.Player);
      const std::uint32_t reached = FRound;
      for (int k = 0; k < 2; ++k) {
        for (int d = 0; d < kStepCount; ++d) {
          const int from = FMap.Next(boxes[k], (d + 2) % 4);
          const int to = FMap.Next(boxes[k], d);
          if (from < 0 || to < 0 || FSeen[std::size_t(from)] != reached) continue;
          if (FBoxes[std::size_t(to)] || FMap.Dead(to)) continue;
          const int other = boxes[1 - k];
          if (FMap.Target(to) && FMap.Target(other)) {
            FBoxes[std::size_t(s.A)] = FBoxes[std::size_t(s.B)] = 0;
            return true;
          }
          Queue(to, other, boxes[k]);
        }
      }
      FBoxes[std::size_t(s.A)] = FBoxes[std::size_t(s.B)] = 0;
    }
    return false;
  }

 private:
  struct TState {
    int A, B, Player, H;
    bool operator<(const TState& O) const { return H > O.H; }
  };

  // The player's own cell, not its area: a pair's search is short, and a flood per child would
  // cost more than the states it saves.
  void Queue(int A, int B, int Player) {
    if (A > B) std::swap(A, B);
    const std::uint64_t id =
        (std::uint64_t(A) << 32) | (std::uint64_t(B) << 16) | std::uint64_t(Player);
    if (!FVisited.insert(id).second) return;
    FOpen.push({A, B, Player, Nearest(A) + Nearest(B)});
  }

  int Nearest(int C) const {
    int best = kFar;
    for (std::size_t k = 0; k < FMap.Targets().size(); ++k) {
      best = std::min<int>(best, FMap.PushesTo(k, C));
    }
    return best;
  }

  // Stamps the player's area from C, around the boxes in FBoxes.
  void Area(int C) {
    ++FRound;
    FQueue.assign(1, C);
    FSeen[std::size_t(C)] = FRound;
    for (std::size_t q = 0; q < FQueue.size(); ++q) {
      for (const int n : FMap.Neighbours(FQueue[q])) {
        if (n < 0 || FBoxes[std::size_t(n)] || FSeen[std::size_t(n)] == FRound) continue;
        FSeen[std::size_t(n)] = FRound;
        FQueue.push_back(n);
      }
    }
  }

  const TLevelMap& FMap;
  std::size_t FMax;
  std::vector<std::uint8_t> FBoxes;
  std::vector<std::uint32_t> FSeen;
  std::uint32_t FRound = 0;
  std::vector<int> FQueue;
  std::unordered_set<std::uint64_t> FVisited;
  std::priority_queue<TState> FOpen;
  std::size_t FSpent = 0;  // positions of all the pairs' searches
};

bool BesideWall(const TLevelMap& Map, int C) {
  const auto& n = Map.Neighbours(C);
  return std::any_of(n.begin(), n.end(), [](int c) { return c < 0; });
}

}  // namespace

TPairTable::TPairTable(const TLevelMap& Map, std::size_t MaxStates, std::size_t MaxTotal)
    : FMap(Map), FLost(std::size_t(Map.Cells()), 0) {
  if (Map.Targets().size() < 2) return;
  TPairSearch search(Map, MaxStates);
  std::vector<std::uint8_t> occupied(std::size_t(Map.Cells()), 0);
  for (int a = 0; a < Map.Cells() && search.Spent() < MaxTotal; ++a) {
    // Right and down: each pair once.
    for (const int d : {2, 3}) {
      const int b = Map.Next(a, d);
      if (b < 0 || Map.Dead(a) || Map.Dead(b) || (Map.Target(a) && Map.Target(b))) continue;
      // Out in the open a pair comes apart: only pairs against a wall are worth a search.
      if (!BesideWall(Map, a) && !BesideWall(Map, b)) continue;
      occupied[std::size_t(a)] = occupied[std::size_t(b)] = 1;
      const bool frozen = Map.FrozenOffTarget(occupied, a) || Map.FrozenOffTarget(occupied, b);
      occupied[std::size_t(a)] = occupied[std::size_t(b)] = 0;
      if (frozen || search.Solvable(a, b)) continue;  // the frozen test has it already
      FLost[std::size_t(a)] |= std::uint8_t(1u << d);
      FLost[std::size_t(b)] |= std::uint8_t(1u << ((d + 2) % 4));
      ++FCount;
    }
  }
}

bool TPairTable::Lost(const std::vector<std::uint8_t>& Occupied, int C) const {
  const std::uint8_t lost = FLost[std::size_t(C)];
  if (!lost) return false;
  for (int d = 0; d < kStepCount; ++d) {
    const int n = FMap.Next(C, d);
    if ((lost >> d & 1u) && n >= 0 && Occupied[std::size_t(n)]) return true;
  }
  return false;
}

}  // namespace tw
