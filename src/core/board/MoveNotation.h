// The genre's move notation: one letter a move, l u r d for a step, L U R D for a push. A count
// before a letter repeats it ("3r2U" is "rrrUU"); blanks and line ends may stand anywhere, even
// between the digits of a count.
#pragma once

#include <cstddef>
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
// Moves text is refused past this many moves (a recording's own limit is larger; no level of
// the playfield's size needs a million).
inline constexpr std::size_t kMaxNotationMoves = 1'000'000;

// The keys played from Board in the notation; a key that does not move (or C) ends it.
std::string FormatMoves(TBoard Board, const std::vector<std::uint8_t>& Keys);

// Letters as text to keep or trade: runs of a letter as counts when RunLength ("3r" for "rrr",
// a single letter as itself), lines broken after Width characters when Width is not 0, never
// inside a count.
std::string FormatMoveText(std::string_view Letters, bool RunLength = false, std::size_t Width = 0);

struct TParsedMoves {
  std::string Letters;  // one of "lurdLURD" a move, counts expanded
  std::string Error;    // why the text is not moves; empty when it is
};
// Text in the notation as its letters, or the reason it is none.
TParsedMoves ParseMoves(std::string_view Text);
// Whether the text is moves in the notation and nothing else, with at least one move.
bool LooksLikeMoves(std::string_view Text);

// Letters played from a board by the rules: a letter's case does not decide what happens (the
// board does), but a case that says otherwise is counted.
struct TMovesPlay {
  std::vector<std::uint8_t> Keys;  // the moves made, one key each
  int Pushes = 0;
  bool Wins = false;       // the last letter won the level, and not one before it
  bool Blocked = false;    // a letter could not be played: Error says which
  std::string Error;       // why not, naming the move ("move 12 walks into a wall")
  std::size_t Mended = 0;  // pushes written as steps, or steps as pushes
};
TMovesPlay PlayMoves(TBoard Board, std::string_view Letters);

}  // namespace tw
