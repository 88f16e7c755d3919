// One pass of the search for a way to win, from push to push, and the meter that bounds what
// every pass of a solve allocates. Solve (Solver.h) runs the passes; this is their engine.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "solve/GoalRoom.h"
#include "solve/LevelMap.h"
#include "solve/PairDeadlocks.h"
#include "solve/Solver.h"

namespace tw {

// Bytes held by a solve's containers, counted as they are allocated: a container that would
// pass the limit throws TOverBudget instead of growing, so a reallocation's old and new blocks
// both count while they live.
struct TMeter {
  std::size_t Max = 0;
  std::size_t Live = 0;
  std::size_t Peak = 0;
};
struct TOverBudget {};

template <class T>
class TMetered {
 public:
  using value_type = T;
  explicit TMetered(TMeter* Meter) : FMeter(Meter) {}
  template <class U>
  TMetered(const TMetered<U>& Other) : FMeter(Other.Meter()) {}
  T* allocate(std::size_t N) {
    const std::size_t bytes = N * sizeof(T);
    if (N > std::size_t(-1) / sizeof(T) ||
        bytes > FMeter->Max - std::min(FMeter->Max, FMeter->Live))
      throw TOverBudget{};
    T* p = std::allocator<T>().allocate(N);
    FMeter->Live += bytes;
    FMeter->Peak = std::max(FMeter->Peak, FMeter->Live);
    return p;
  }
  void deallocate(T* P, std::size_t N) {
    std::allocator<T>().deallocate(P, N);
    FMeter->Live -= N * sizeof(T);
  }
  TMeter* Meter() const { return FMeter; }
  template <class U>
  bool operator==(const TMetered<U>& Other) const {
    return FMeter == Other.Meter();
  }

 private:
  TMeter* FMeter;
};

template <class T>
using TMeteredVector = std::vector<T, TMetered<T>>;

using TClock = std::chrono::steady_clock;

struct TPassSettings {
  // The player's exact cell in each state (fewest moves) or only the area it can walk in.
  bool Exact = false;
  // The estimate's weight: 1 finds the fewest pushes (or moves); more trades that for speed.
  int Weight = 1;
  // A box pushed into a one-wide tunnel, the player behind it, goes on through it in one step.
  bool Tunnels = false;
  // Where a corral's boxes can only be pushed into it, try only those pushes. Keeps the fewest
  // pushes, not the fewest moves.
  bool Corrals = false;
  // Pairs of boxes side by side that are lost wherever they stand (PairDeadlocks.h).
  const TPairTable* Pairs = nullptr;
  // A box pushed into the targets' room goes to its place in one step (GoalRoom.h). Keeps
  // neither the fewest pushes nor the fewest moves.
  const TGoalRoom* Room = nullptr;
  // When set, no way past this many pushes is tried and a state's pushes are part of it: with
  // the exact cell and the fewest pushes known, the pass finds the fewest moves among them.
  int MaxPushes = 0;
  std::size_t MaxStates = 0;
  TClock::time_point Deadline = TClock::time_point::max();
};

class TSearch {
 public:
  enum class TEnd { Found, Exhausted, States, Memory, Time, Stopped };

  TSearch(const TLevelMap& Map, const TPassSettings& Pass, const TSolveOptions& Options,
          TMeter& Meter);
  ~TSearch();
  TSearch(const TSearch&) = delete;
  TSearch& operator=(const TSearch&) = delete;

  // Boxes and Player are cell numbers of the map.
  TEnd Run(std::vector<std::uint16_t> Boxes, int Player);
  // The keys from the start to the goal found: each push preceded by the walk to it.
  std::vector<std::uint8_t> Keys(int& Pushes);
  std::size_t Expanded() const;
  // Whether the way Keys gave took a box into the targets' room in one step.
  bool UsedRoom() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> F;
};

}  // namespace tw
