// Map text of any bytes through the whole game: the grid, the frame, the figures and the keys
// must stay inside their bounds. Slower than the pure reader's target; kept for the drawing.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/Game.h"

using namespace tw;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static const TBitmap kTile = TBitmap::Create(32, 32, TPixelFormat::pf24bit);
  TGame game("/nonexistent-tollywinder/", {});
  game.CreateKeeper();
  game.ApplyMapText(std::string_view(reinterpret_cast<const char*>(Data), Size), kTile, kTile);
  for (std::size_t i = 0; i < 8; ++i) {
    std::uint16_t key = std::uint16_t(37 + (Size + i * 3) % 5);
    game.PlayKey(key);
  }
  return 0;
}
