// The genre's move notation: one letter a move, l u r d for a step, L U R D for a push.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/Board.h"

namespace tw {

// The letters of the arrow keys in key order (vkLeft first): a push, or in lower case a step.
inline constexpr std::string_view kStepLetters = "LURD";
inline char StepLetter(std::uint16_t ArrowKey) {
  return kStepLetters[std::size_t(ArrowKey - vkLeft) & 3];
}

// The keys played from Board in the notation; a key that does not move (or C) ends it.
std::string FormatMoves(TBoard Board, const std::vector<std::uint8_t>& Keys);

}  // namespace tw
