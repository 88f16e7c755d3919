// Map text of any bytes: the pure reader must stay inside the grid, and its board must stay
// playable by the rules; the formatter's text must read back as the same board. The searches
// take any such board too: what they answer must win by the rules, within a small budget.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "board/MapText.h"
#include "solve/LevelMap.h"
#include "solve/Solver.h"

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
  const TLevelMap map(board);
  if (LostBoxes(map, board).size() != board.Boxes().size()) std::abort();
  TSolveOptions options;
  options.Budget.MaxStates = 300;
  const TSolveResult solved = Solve(board, options);  // checks its own answer on the board
  if (solved.Verdict == TVerdict::Solved && !solved.Keys.empty()) {
    TBoard played = board;
    for (const std::uint8_t k : solved.Keys) played.ApplyKey(k);
    if (!played.AllBoxesOnTargets()) std::abort();
  }
  for (std::size_t i = 0; i < 16; ++i) board.ApplyKey(std::uint16_t(37 + (Size + i * 7) % 5));
  return 0;
}
