// Bitmap files of any bytes: a decoded image or a clear error, and every use stays in bounds.
#include <cstddef>
#include <cstdint>

#include "game/Bitmap.h"
#include "game/Element.h"
#include "game/FrameBuffer.h"
#include "game/Sprite.h"
#include "support/Errors.h"

using namespace tw;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static TFrameBuffer frame;
  try {
    const TBitmap b = DecodeBmp({Data, Size});
    (void)b.ToBgr24();
    // Every image a figure may take is turned into a sprite whole, as the game does.
    if (b.Width <= kMaxFigureSide && b.Height <= kMaxFigureSide) (void)MakeSprite(b, FloorColor);
    try {
      BlitToFrame(b, frame.Bits(), int(Size % 1100) - 40, int(Size % 700) - 30);
    } catch (const EProjectError&) {
    }
  } catch (const EBitmapError&) {
  }
  return 0;
}
