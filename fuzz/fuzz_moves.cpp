// Moves text of any bytes: letters read back the same from what the formatter writes, with
// counts and broken lines, and play on a board without harm.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "board/MoveNotation.h"
#include "collection/Collection.h"

using namespace tw;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string_view text(reinterpret_cast<const char*>(Data), Size);
  const TParsedMoves moves = ParseMoves(text);
  if (moves.Error.empty() == moves.Letters.empty()) std::abort();
  if (!moves.Error.empty()) return 0;
  for (const bool runs : {false, true}) {
    if (ParseMoves(FormatMoveText(moves.Letters, runs, 7)).Letters != moves.Letters) std::abort();
  }
  TCollectionLevel level;
  level.Rows = {"#######", "#@ $ .#", "#  $ .#", "#######"};
  const TMovesPlay play = PlayMoves(CollectionBoard(level), moves.Letters);
  if (play.Keys.size() > moves.Letters.size() || (play.Wins != play.Error.empty())) std::abort();
  return 0;
}
