// Map text of any bytes: the pure reader must stay inside the grid, and its board must stay
// playable by the rules; the formatter's text must read back as the same board.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "board/MapText.h"

using namespace tw;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  TBoard board = ParseMap(std::string_view(reinterpret_cast<const char*>(Data), Size));
  // A player on anything but floor cannot be written as a map; every other board round-trips.
  const bool writable =
      !board.HasPlayer() || board.Cell(board.Player().X, board.Player().Y) == ccFloor;
  if (writable) {
    TBoard again = ParseMap(FormatMap(board));
    if (again.Cells() != board.Cells() || again.Player() != board.Player()) std::abort();
  }
  for (std::size_t i = 0; i < 16; ++i) board.ApplyKey(std::uint16_t(37 + (Size + i * 7) % 5));
  return 0;
}
