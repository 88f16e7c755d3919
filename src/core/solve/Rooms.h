// Rooms whose boxes can be put away one room at a time: a level of several areas joined by
// one-wide corridors, each area with as many boxes as targets, is solved area by area.
#pragma once

#include <cstdint>
#include <vector>

#include "solve/LevelMap.h"

namespace tw {

// The rooms of the map, each as its cell numbers, when the level splits into two or more that
// hold boxes; nothing when it does not. Boxes marks the boxes (1) by cell number. Corridor
// cells (walls on both sides of one axis) holding no box and no target belong to no room;
// areas between them with more boxes than targets, or fewer, join a neighbour until every
// room balances. That no box needs to cross a corridor is a guess the search then tests.
std::vector<std::vector<int>> BoxRooms(const TLevelMap& Map,
                                       const std::vector<std::uint8_t>& Boxes);

}  // namespace tw
