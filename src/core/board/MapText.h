// Map files: one line per row, one character per cell, lines ended by CR, LF or CR LF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "board/Board.h"

namespace tw {

// Far more than a 33 x 21 map needs; a larger file is refused before it is read.
inline constexpr std::size_t kMaxMapBytes = 1u << 20;

// Calls Visit(Ch, X, Y) for every character that falls on the grid, row by row; characters past
// column 32 and lines past row 20 are passed over.
template <class F>
void ForEachMapChar(std::string_view Text, F&& Visit) {
  int y = 0;
  std::size_t i = 0;
  while (i < Text.size() && y < kGridRows) {
    int x = 0;
    while (i < Text.size() && Text[i] != '\n' && Text[i] != '\r') {
      if (x < kGridCols) Visit(Text[i], x, y);
      ++x;
      ++i;
    }
    if (i < Text.size() && Text[i] == '\r') ++i;
    if (i < Text.size() && Text[i] == '\n') ++i;
    ++y;
  }
}

// A fresh board with the map applied to it.
TBoard ParseMap(std::string_view Text);

// The board as map text: rows up to the last that holds anything but floor, each up to its
// last non-floor cell, ended by CR LF; the player as "3" (on a floor cell), boxes as "2" or "5".
std::string FormatMap(const TBoard& Board);

}  // namespace tw
