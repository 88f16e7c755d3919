// Where the player can go, and how a box gets somewhere: the searches behind playing with the
// mouse. Each returns the keys to press, or nothing when there is no way.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "board/Board.h"

namespace tw {

// The pace of a walk the mouse or a tap asked for: a step each this many milliseconds.
inline constexpr int kWalkStepMs = 60;

// Far more than any map of 33 x 21 cells needs; a search stops there, unanswered.
inline constexpr std::size_t kMaxSearchStates = 1u << 20;

// The shortest walk to a free cell (floor or target without a box), pushing nothing.
std::optional<std::vector<std::uint8_t>> WalkPath(const TBoard& Board, TCellPos To);

// What a click or a tap on a cell asks of the player: a box beside him is pushed one cell away
// from him; a free cell is walked to by the shortest way. The keys are one gesture, which undo
// takes back whole. Nothing when the cell asks for nothing.
std::optional<std::vector<std::uint8_t>> ClickKeys(const TBoard& Board, TCellPos At);

// The box at From taken to To: fewest pushes, then fewest moves; other boxes stay where they
// are. From == To gives an empty path.
std::optional<std::vector<std::uint8_t>> BoxPath(const TBoard& Board, TCellPos From, TCellPos To);

}  // namespace tw
