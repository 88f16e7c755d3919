// A room that holds every target and has one entrance: a box that goes in is taken straight to
// the next target of a filling order that never blocks the rest, in one step of the search.
#pragma once

#include <cstdint>
#include <vector>

#include "solve/LevelMap.h"

namespace tw {

struct TGoalRoom {
  struct TFill {
    std::vector<std::uint8_t> Keys;  // from the box on the entrance, the player behind it
    int Pushes = 0;
    int Player = 0;  // where the player stands at the end
    int Target = 0;
  };
  int Entrance = -1;                 // no room when negative
  int Inward = 0;                    // the direction from the entrance into the room
  std::vector<std::uint8_t> Inside;  // by cell
  std::vector<int> Rank;             // by cell: a target's place in the order, -1 elsewhere
  std::vector<TFill> Fills;          // in the order of filling

  bool Found() const { return Entrance >= 0; }
};

// The smallest such room for the boxes and the player as they stand; none when a box is in it
// already, the player is in it, there are not as many boxes as targets, or no order fills it.
TGoalRoom FindGoalRoom(const TLevelMap& Map, const std::vector<std::uint16_t>& Boxes, int Player);

}  // namespace tw
