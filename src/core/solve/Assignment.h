// The search's estimate: the fewest pushes that put every box on a target of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "solve/LevelMap.h"

namespace tw {

inline constexpr int kNoMatch = 1 << 20;  // a cost no assignment of boxes to targets reaches

// The fewest pushes that put every box on a target of its own, other boxes ignored: a lower
// bound for pushes and for moves alike. Targets are assigned by the Hungarian method; a child
// state, one box moved, repairs its parent's assignment with one augmenting path instead of
// solving afresh.
class TAssignment {
 public:
  explicit TAssignment(const TLevelMap& Map) : FMap(Map) {}

  // kNoMatch or more when no assignment exists.
  int Cost(const std::uint16_t* Boxes, std::size_t N);
  // Keeps the assignment of Boxes as the parent that Moved starts from.
  void Prepare(const std::uint16_t* Boxes, std::size_t N);
  // Cost of the prepared boxes with box Row (0-based) moved to Cell.
  int Moved(std::size_t Row, std::uint16_t Cell);

 private:
  // The assignment costs the cube of the boxes: past this many, each box's nearest target,
  // a weaker bound that keeps a large level's search moving.
  static constexpr std::size_t kMatchedBoxes = 40;

  void AddRow(std::size_t I);
  int Nearest(const std::uint16_t* Boxes, std::size_t N) const;
  int CostOf(std::uint16_t Box, std::size_t Target) const {
    const std::uint16_t d = FMap.PushesTo(Target, Box);
    return d == kFar ? kNoMatch : int(d);
  }

  const TLevelMap& FMap;
  std::vector<std::uint16_t> FRows, FScratch;  // the boxes, by row
  std::vector<int> FU, FV, FMin, FU0, FV0;
  std::vector<std::size_t> FP, FWay, FP0;  // FP: the row on each target, 0 for none
  std::vector<std::uint8_t> FUsed;
  bool FPrepared = false;
};

}  // namespace tw
