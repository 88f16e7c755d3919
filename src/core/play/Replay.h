// Playing a recording through the rules from a level's start, as a judge of it would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "board/Board.h"

namespace tw {

enum class TReplayStop {
  End,            // every byte was a move and none of them won
  Won,            // the byte at Consumed - 1 won the level
  Refused,        // the byte at Consumed is no move the rules apply (a wall, a blocked push,
                  // a byte that is no key)
  CompletionKey,  // the byte at Consumed is C, and the caller does not accept it
};

struct TReplayResult {
  TReplayStop Stop = TReplayStop::End;
  int Moves = 0;             // moves counted, as the game counts them
  int Pushes = 0;            // of those, the moves that pushed a box
  std::size_t Consumed = 0;  // bytes used, including the winning one
  bool Won() const { return Stop == TReplayStop::Won; }
  // Won with the last byte, and nothing left over.
  bool WinsExactly(std::size_t Size) const { return Won() && Consumed == Size; }
  std::string Describe() const;
};

// Applies the bytes to the map's board in order, as normal play would count them, and stops at
// the first byte that wins, that is refused, or (unless AllowCompletionKey) that is C.
TReplayResult ReplayRecording(std::string_view MapText, std::span<const std::uint8_t> Moves,
                              bool AllowCompletionKey);
// The same from a board already read.
TReplayResult ReplayRecording(TBoard Start, std::span<const std::uint8_t> Moves,
                              bool AllowCompletionKey);

}  // namespace tw
