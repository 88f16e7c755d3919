// Collection text and the collection progress file, of any bytes: every level read must fit the
// playfield, make a board the rules can play, and read back the same from what the formatter
// writes; progress read back must format and read again to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "collection/Collection.h"
#include "collection/CollectionProgress.h"

using namespace tw;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string_view text(reinterpret_cast<const char*>(Data), Size);
  const TCollection c = ParseCollection(text);
  for (const TCollectionLevel& level : c.Levels) {
    if (level.Width() > kCollectionMaxWidth || level.Height() > kCollectionMaxHeight) std::abort();
    TBoard board = CollectionBoard(level);
    if (!board.HasPlayer() || board.Boxes().empty()) std::abort();
    for (std::uint16_t k = 37; k <= 40; ++k) board.ApplyKey(k);
    const TCollection again = ParseCollection(FormatLevel(level));
    if (again.Levels.size() != 1 || again.Levels[0].Rows != level.Rows) std::abort();
  }
  if (const auto progress = ParseCollectionProgress(text)) {
    if (ParseCollectionProgress(FormatCollectionProgress(*progress)) != progress) std::abort();
  }
  return 0;
}
