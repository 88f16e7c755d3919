// Pairs of boxes side by side that can never both reach targets, whatever the rest of the level
// does: with the other boxes gone a pair can only do better, so a pair that fails alone fails
// in every position. Each pair is searched once when a solve starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "solve/LevelMap.h"

namespace tw {

class TPairTable {
 public:
  // A pair's search that passes MaxStates positions counts the pair as not lost; once the pairs'
  // searches have spent MaxTotal positions, the rest are not searched (a maze of a level would
  // otherwise keep a hint waiting).
  explicit TPairTable(const TLevelMap& Map, std::size_t MaxStates = 256,
                      std::size_t MaxTotal = 8192);

  // Whether the box on C and a box beside it (Occupied, by cell) are a lost pair.
  bool Lost(const std::vector<std::uint8_t>& Occupied, int C) const;
  std::size_t Count() const { return FCount; }

 private:
  const TLevelMap& FMap;
  std::vector<std::uint8_t> FLost;  // by cell, bit D: lost with a box on its neighbour in D
  std::size_t FCount = 0;
};

}  // namespace tw
