// Where the player can go, and how a box gets somewhere: the searches behind playing with the
// mouse. Each returns the keys to press, or nothing when there is no way.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "board/Board.h"

namespace tw {

// Far more than any map of 33 x 21 cells needs; a search stops there, unanswered.
inline constexpr std::size_t kMaxSearchStates = 1u << 20;

// The shortest walk to a free cell (floor or target without a box), pushing nothing.
std::optional<std::vector<std::uint8_t>> WalkPath(const TBoard& Board, TCellPos To);

// The box at From taken to To: fewest pushes, then fewest moves; other boxes stay where they
// are. From == To gives an empty path.
std::optional<std::vector<std::uint8_t>> BoxPath(const TBoard& Board, TCellPos From, TCellPos To);

}  // namespace tw
