/*
 * Turns a bitmap into a sprite, reading only the top-left corner the limits allow: each pixel
 * becomes an opaque word with alpha 0xFF, and a pixel of the transparent colour becomes zero.
 */
#include "game/Sprite.h"

#include <algorithm>

namespace tw {

TSprite MakeSprite(const TBitmap& Bitmap, std::optional<TColor> Transparent, int MaxWidth,
                   int MaxHeight) {
  TSprite s;
  if (Bitmap.Empty() || Bitmap.BitsPerPixel() == 0) return s;
  s.Width = std::min(Bitmap.Width, MaxWidth);
  s.Height = std::min(Bitmap.Height, MaxHeight);
  // The product is taken in size_t so that a large width times height does not overflow int.
  s.Pixels.resize(std::size_t(s.Width) * std::size_t(s.Height));
  std::uint32_t* out = s.Pixels.data();
  for (int y = 0; y < s.Height; ++y) {
    for (int x = 0; x < s.Width; ++x) {
      // Red 200, green 100 and blue 50 become 0xFFC86432; a pixel equal to Transparent becomes 0,
      // so its colour channels are zero along with its alpha.
      TColor c = Bitmap.Pixel(x, y);
      *out++ = (Transparent && c == *Transparent)
                   ? 0u
                   : 0xFF000000u | (std::uint32_t(RedOf(c)) << 16) |
                         (std::uint32_t(GreenOf(c)) << 8) | BlueOf(c);
    }
  }
  return s;
}

}  // namespace tw
