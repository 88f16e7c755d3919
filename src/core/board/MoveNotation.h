// The genre's move notation: one letter a move, l u r d for a step, L U R D for a push.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/Board.h"

namespace tw {

// The keys played from Board in the notation; a key that does not move (or C) ends it.
std::string FormatMoves(TBoard Board, const std::vector<std::uint8_t>& Keys);

}  // namespace tw
