/*
 * Converts between a board and map text. Parsing feeds each character that falls on the grid to
 * ApplyMapChar on a fresh board. Formatting writes each cell as its code's digit and the player as
 * "3".
 */
#include "board/MapText.h"

namespace tw {

TBoard ParseMap(std::string_view Text) {
  TBoard board;
  ForEachMapChar(Text, [&](char Ch, int X, int Y) { board.ApplyMapChar(Ch, X, Y); });
  return board;
}

std::string FormatMap(const TBoard& Board) {
  auto charAt = [&](int x, int y) {
    // The player's "3" replaces whatever the cell's code would print.
    if (Board.HasPlayer() && Board.Player() == TCellPos{x, y}) return '3';
    return char('0' + Board.Cell(x, y));
  };
  std::string out;
  int lastRow = -1;
  std::string rows[kGridRows];
  for (int y = 0; y < kGridRows; ++y) {
    int lastCol = -1;
    for (int x = 0; x < kGridCols; ++x) {
      if (charAt(x, y) != '0') lastCol = x;
    }
    for (int x = 0; x <= lastCol; ++x) rows[y] += charAt(x, y);
    if (lastCol >= 0) lastRow = y;
  }
  // Rows past the last non-floor one are dropped, so an all-floor board gives "". An all-floor row
  // before it stays as a bare CR LF.
  for (int y = 0; y <= lastRow; ++y) out += rows[y] + "\r\n";
  return out;
}

}  // namespace tw
