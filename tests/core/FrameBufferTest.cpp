/*
 * These tests check the fixed-size 24-bit frame and the routines that draw into it: Fill,
 * BlitToFrame with its clipping and conversion from other depths, BytesPerPixel, DrawTransparent
 * on a TCanvas24, and ZeroPad. Pixels are read back either as raw bytes through Bits() or as
 * colours through Canvas().Pixel. Together these pin down the byte order in memory and the channel
 * packing of TColor. Each test builds its own frame or buffer, and the tests share no state.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "TestUtil.h"
#include "game/FrameBuffer.h"
#include "support/Errors.h"

using namespace tw;
using tw::test::MakeBitmap24;
using tw::test::SolidBitmap24;

namespace {

TEST(FrameBuffer, FillWritesBlueGreenRedToEveryPixel) {
  TFrameBuffer frame;
  // Filling with 0x55 first makes any byte that Fill skips stand out, because none of the expected
  // channel bytes equals 0x55.
  std::memset(frame.Bits(), 0x55, kFrameBytes);
  frame.Fill(FloorColor);
  for (std::size_t i = 0; i < kFrameBytes; i += 3) {
    ASSERT_EQ(frame.Bits()[i], 182) << i;
    ASSERT_EQ(frame.Bits()[i + 1], 239) << i;
    ASSERT_EQ(frame.Bits()[i + 2], 254) << i;
  }
  // TColor keeps red in the low byte and blue in the high byte, while the frame stores each pixel
  // blue first. This sum ties the two orders together: 254 + 239*256 + 182*65536.
  EXPECT_EQ(FloorColor, 254u + 239u * 256u + 182u * 65536u);
}

TEST(FrameBuffer, BlitChangesExactlyTheTileRows) {
  TFrameBuffer frame;
  frame.Fill(FloorColor);
  // This snapshot of the filled frame is what every pixel outside the tile must still match
  // afterwards.
  std::vector<std::uint8_t> before(frame.Bits(), frame.Bits() + kFrameBytes);
  const TBitmap tile = MakeBitmap24(32, 32, [](int x, int y) { return MakeColor(x, y, 7); });
  BlitToFrame(tile, frame.Bits(), 64, 96);
  for (int py = 0; py < kFrameHeight; ++py) {
    for (int px = 0; px < kFrameWidth; ++px) {
      // Rows are 1024 pixels of three bytes each, so pixel (px, py) starts at (py*1024 + px)*3.
      // For example, (64, 96) starts at byte 295104.
      const std::size_t at = (std::size_t(py) * 1024 + std::size_t(px)) * 3;
      // The 32 x 32 tile drawn at (64, 96) covers columns 64..95 and rows 96..127. Inside that
      // square, each pixel must carry the tile's own coordinates.
      const bool inside = py >= 96 && py < 128 && px >= 64 && px < 96;
      if (inside) {
        ASSERT_EQ(frame.Canvas().Pixel(px, py), MakeColor(px - 64, py - 96, 7));
      } else {
        ASSERT_EQ(0, std::memcmp(frame.Bits() + at, before.data() + at, 3)) << px << "," << py;
      }
    }
  }
}

// Only the byte-sized depths of 8, 16, 24 and 32 bits have a size. Every other format gives -1.
TEST(FrameBuffer, BytesPerPixelTable) {
  const struct {
    TPixelFormat Format;
    int Bytes;
  } table[] = {
      {TPixelFormat::pf8bit, 1},  {TPixelFormat::pf16bit, 2},   {TPixelFormat::pf24bit, 3},
      {TPixelFormat::pf32bit, 4}, {TPixelFormat::pfDevice, -1}, {TPixelFormat::pf1bit, -1},
      {TPixelFormat::pf4bit, -1}, {TPixelFormat::pf15bit, -1},  {TPixelFormat::pfCustom, -1}};
  for (const auto& row : table) EXPECT_EQ(BytesPerPixel(row.Format), row.Bytes);
}

// For 1-bit and 4-bit tiles BlitToFrame throws "Unknown pixel format". The memcmp after the catch
// shows that nothing was drawn before the throw.
TEST(FrameBuffer, TilesWithoutAByteSizeAreRefusedUntouched) {
  for (TPixelFormat f : {TPixelFormat::pf1bit, TPixelFormat::pf4bit}) {
    TFrameBuffer frame;
    frame.Fill(FloorColor);
    const std::vector<std::uint8_t> before(frame.Bits(), frame.Bits() + kFrameBytes);
    try {
      BlitToFrame(TBitmap::Create(32, 32, f), frame.Bits(), 0, 0);
      FAIL();
    } catch (const EProjectError& e) {
      EXPECT_STREQ(e.what(), "Unknown pixel format");
    }
    EXPECT_EQ(0, std::memcmp(frame.Bits(), before.data(), kFrameBytes));
  }
}

// The same picture is built as an 8-bit, a 16-bit and a 32-bit tile and blitted at (32, 32). One
// row of the result is then compared with the 24-bit reference, within 8 per channel.
TEST(FrameBuffer, OtherDepthsAreConvertedToTheFramesPixels) {
  const TBitmap ref = MakeBitmap24(32, 32, [](int x, int y) {
    return MakeColor(std::uint8_t(x * 8), std::uint8_t(y * 8), 248);
  });
  for (TPixelFormat f : {TPixelFormat::pf8bit, TPixelFormat::pf16bit, TPixelFormat::pf32bit}) {
    TBitmap tile = TBitmap::Create(32, 32, f);
    if (f == TPixelFormat::pf8bit) {
      // A 256-entry palette is enough for 8-bit indices. Only entries 0..31 are set below, and the
      // others stay black.
      tile.Palette.assign(256, 0);
      for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
          // Only 256 colours: reuse a column-per-index palette for the test row y = 0.
          tile.ScanLine(y)[x] = std::uint8_t(x);
          // Palette index x holds the reference colour of column x in row 0. Every row therefore
          // shows row 0's colours, which is why only row 0 is compared for this depth.
          TColor c = ref.Pixel(x, 0);
          tile.Palette[std::size_t(x)] =
              (std::uint32_t(RedOf(c)) << 16) | (std::uint32_t(GreenOf(c)) << 8) | BlueOf(c);
        }
      }
    } else {
      for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
          TColor c = ref.Pixel(x, y);
          std::uint8_t* p = tile.ScanLine(y) + (f == TPixelFormat::pf16bit ? 2 : 4) * x;
          if (f == TPixelFormat::pf16bit) {
            // The 16-bit layout keeps 5 bits per channel: red in bits 10..14, green in 5..9 and
            // blue in 0..4, stored low byte first. Dropping three bits costs up to 7 per channel,
            // which is inside the tolerance of 8.
            std::uint16_t v = std::uint16_t(((RedOf(c) >> 3) << 10) | ((GreenOf(c) >> 3) << 5) |
                                            (BlueOf(c) >> 3));
            p[0] = std::uint8_t(v), p[1] = std::uint8_t(v >> 8);
          } else {
            // The 32-bit layout stores blue, green and red, then a fourth byte. Setting 0xAA there
            // checks that the fourth byte does not alter the drawn colour.
            p[0] = BlueOf(c), p[1] = GreenOf(c), p[2] = RedOf(c), p[3] = 0xAA;
          }
        }
      }
    }
    TFrameBuffer frame;
    frame.Fill(FloorColor);
    BlitToFrame(tile, frame.Bits(), 32, 32);
    for (int x = 0; x < 32; ++x) {
      // The 8-bit tile is checked on row 0, where its palette matches the reference. The other
      // depths are checked on the last row, 31.
      const TColor want = f == TPixelFormat::pf8bit ? ref.Pixel(x, 0) : ref.Pixel(x, 31);
      const TColor got = frame.Canvas().Pixel(32 + x, 32 + (f == TPixelFormat::pf8bit ? 0 : 31));
      // 5-bit channels are scaled back to 0..255.
      EXPECT_NEAR(RedOf(got), RedOf(want), 8) << int(f) << " x=" << x;
      EXPECT_NEAR(GreenOf(got), GreenOf(want), 8);
      EXPECT_NEAR(BlueOf(got), BlueOf(want), 8);
    }
  }
}

// The frame is 1024 x 640. A tile at (1008, 624) keeps only its top-left 16 x 16 quarter, and one
// at (-16, -16) keeps its bottom-right quarter at 0..15. Tiles at (1024, 0) and (0, 640) start
// just past an edge and draw nothing.
TEST(FrameBuffer, TilesAreClippedAtTheFrameEdges) {
  TFrameBuffer frame;
  frame.Fill(FloorColor);
  const TBitmap tile = SolidBitmap24(32, 32, MakeColor(1, 2, 3));
  BlitToFrame(tile, frame.Bits(), 1008, 624);  // half outside right and bottom
  BlitToFrame(tile, frame.Bits(), 1024, 0);    // column 32: wholly outside
  BlitToFrame(tile, frame.Bits(), 0, 640);     // row 20: wholly outside
  BlitToFrame(tile, frame.Bits(), -16, -16);   // half outside left and top
  const TCanvas24 c = frame.Canvas();
  EXPECT_EQ(c.Pixel(1023, 639), MakeColor(1, 2, 3));
  // Pixel 1007 is the column just left of the clipped tile, so it keeps the floor colour.
  EXPECT_EQ(c.Pixel(1007, 639), FloorColor);
  EXPECT_EQ(c.Pixel(0, 0), MakeColor(1, 2, 3));
  EXPECT_EQ(c.Pixel(15, 15), MakeColor(1, 2, 3));
  EXPECT_EQ(c.Pixel(16, 16), FloorColor);
  // Pixel (0, 639) lies under neither visible piece, so it shows that the blit wholly below the
  // frame wrote nothing.
  EXPECT_EQ(c.Pixel(0, 639), FloorColor);
}

// DrawTransparent copies a bitmap onto the canvas except where a pixel equals the key colour, and
// it clips to the canvas bounds.
TEST(FrameBuffer, DrawTransparentKeepsTheCanvasUnderTheTransparentColour) {
  // Every byte of this 8 x 8 canvas is 9, so an untouched pixel reads back as MakeColor(9, 9, 9).
  std::vector<std::uint8_t> bits(8 * 8 * 3, 9);
  const TCanvas24 canvas{bits.data(), 8, 8, 24};
  const TColor key = FloorColor, ink = MakeColor(10, 20, 30);

  DrawTransparent(canvas, 0, 0, SolidBitmap24(4, 4, ink), key);  // nothing transparent
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(canvas.Pixel(x, y), ink);

  const std::vector<std::uint8_t> before = bits;
  DrawTransparent(canvas, 4, 4, SolidBitmap24(4, 4, key), key);  // all transparent
  EXPECT_EQ(bits, before);

  // A checkerboard, partly off the canvas.
  const TBitmap checker = MakeBitmap24(4, 4, [&](int x, int y) { return (x + y) % 2 ? ink : key; });
  // Drawn at (6, 6), only the checker's top-left 2 x 2 lands on the canvas. Where x + y is even
  // the pixel is the key, so (6, 6) and (7, 7) keep the canvas and (7, 6) takes the ink.
  DrawTransparent(canvas, 6, 6, checker, key);
  EXPECT_EQ(canvas.Pixel(6, 6), MakeColor(9, 9, 9));
  EXPECT_EQ(canvas.Pixel(7, 6), ink);
  EXPECT_EQ(canvas.Pixel(7, 7), MakeColor(9, 9, 9));
}

// ZeroPad pads with zeros to at least the given width and never truncates. The minus sign goes
// before the padding, so -5 at width 3 gives "-005".
TEST(Types, ZeroPad) {
  EXPECT_EQ(ZeroPad(1, 2), "01");
  EXPECT_EQ(ZeroPad(21, 2), "21");
  EXPECT_EQ(ZeroPad(7, 3), "007");
  EXPECT_EQ(ZeroPad(1234567, 6), "1234567");
  EXPECT_EQ(ZeroPad(-5, 3), "-005");
}

}  // namespace
