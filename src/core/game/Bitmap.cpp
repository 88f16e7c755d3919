/*
 * Reads and writes uncompressed Windows BMP images, and reads single pixels from them. DecodeBmp
 * checks the headers, takes the masks and colour table, and copies each scan line so that row 0 is
 * always the image's top row; EncodeBmp writes the same layout back. TBitmap keeps pixels in the
 * file's own format, so Pixel turns palette indices or masked 16- and 32-bit values into colours
 * when asked. Create, DecodeBmp and EncodeBmp agree on the default masks, 5-5-5 for 16 bits and
 * 8-8-8 for 32, so an image that keeps them is written without bit fields.
 */
#include "game/Bitmap.h"

#include <bit>
#include <cstring>

#include "support/FileUtil.h"

namespace tw {
namespace {

// Values of the header's compression field; these two are the only ones the decoder accepts.
constexpr std::uint32_t BI_RGB = 0, BI_BITFIELDS = 3;

[[noreturn]] void Invalid(const char* Why) {
  throw EBitmapError(std::string("Bitmap image is not valid: ") + Why);
}

// Little-endian reads; the caller must already have checked that the bytes up to at+1 or at+3 lie
// inside the data.
std::uint16_t U16(std::span<const std::uint8_t> d, std::size_t at) {
  return std::uint16_t(d[at] | (d[at + 1] << 8));
}
std::uint32_t U32(std::span<const std::uint8_t> d, std::size_t at) {
  return std::uint32_t(d[at]) | (std::uint32_t(d[at + 1]) << 8) | (std::uint32_t(d[at + 2]) << 16) |
         (std::uint32_t(d[at + 3]) << 24);
}

// Scan lines are padded to whole 32-bit words: width 5 at 24 bits gives (120 + 31) / 32 = 4 words,
// so 16 bytes for 15 bytes of pixels.
std::size_t StrideFor(int Width, int Bpp) {
  return ((std::size_t(Width) * std::size_t(Bpp) + 31) / 32) * 4;
}

// Scales a masked channel to 0..255.
std::uint8_t Channel(std::uint32_t Value, std::uint32_t Mask) {
  if (Mask == 0) return 0;
  // The channel is shifted down to start at bit 0 and then rounded onto 0..255: mask 0x7C00 gives
  // shift 10 and max 31, so raw 16 becomes (4080 + 15) / 31 = 132 and raw 31 becomes 255.
  int shift = std::countr_zero(Mask);
  std::uint32_t max = Mask >> shift;
  std::uint32_t v = (Value & Mask) >> shift;
  return std::uint8_t((std::uint64_t(v) * 255u + max / 2) / max);
}

// Lowest byte first, as BMP headers store their numbers.
void PutLE(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

}  // namespace

// 15- and 16-bit images both take 16 bits per pixel; pfDevice and pfCustom give 0, which Create,
// DrawTransparent and EncodeBmp treat as unsupported.
int TBitmap::BitsPerPixel() const {
  switch (PixelFormat) {
    case TPixelFormat::pf1bit:
      return 1;
    case TPixelFormat::pf4bit:
      return 4;
    case TPixelFormat::pf8bit:
      return 8;
    case TPixelFormat::pf15bit:
    case TPixelFormat::pf16bit:
      return 16;
    case TPixelFormat::pf24bit:
      return 24;
    case TPixelFormat::pf32bit:
      return 32;
    default:
      return 0;
  }
}

// X and Y are not checked and must lie inside the image; an index past the palette gives 0.
TColor TBitmap::Pixel(int X, int Y) const {
  const std::uint8_t* row = ScanLine(Y);
  auto fromPalette = [this](unsigned index) -> TColor {
    if (index >= Palette.size()) return 0;
    std::uint32_t p = Palette[index];
    return MakeColor(std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p));
  };
  switch (PixelFormat) {
    case TPixelFormat::pf1bit:
      // The leftmost pixel sits in the high bit: X = 10 reads byte 1 shifted right by 7 - 2 = 5.
      return fromPalette((row[X / 8] >> (7 - X % 8)) & 1);
    case TPixelFormat::pf4bit:
      // An even X takes the high nibble, an odd X the low one.
      return fromPalette((row[X / 2] >> (X % 2 ? 0 : 4)) & 15);
    case TPixelFormat::pf8bit:
      return fromPalette(row[X]);
    case TPixelFormat::pf15bit:
    case TPixelFormat::pf16bit: {
      std::uint32_t v = std::uint32_t(row[2 * X] | (row[2 * X + 1] << 8));
      return MakeColor(Channel(v, RedMask), Channel(v, GreenMask), Channel(v, BlueMask));
    }
    case TPixelFormat::pf24bit:
      // 24-bit pixels are stored blue, green, red.
      return MakeColor(row[3 * X + 2], row[3 * X + 1], row[3 * X]);
    case TPixelFormat::pf32bit: {
      const std::uint8_t* p = row + 4 * X;
      std::uint32_t v = std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) |
                        (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
      return MakeColor(Channel(v, RedMask), Channel(v, GreenMask), Channel(v, BlueMask));
    }
    default:
      return 0;
  }
}

std::vector<std::uint8_t> TBitmap::ToBgr24() const {
  std::vector<std::uint8_t> out;
  if (Empty()) return out;
  out.resize(std::size_t(Width) * std::size_t(Height) * 3);
  std::uint8_t* dst = out.data();
  for (int y = 0; y < Height; ++y) {
    // 24-bit rows already hold blue-green-red bytes, so each row is copied whole, leaving out its
    // end padding.
    if (PixelFormat == TPixelFormat::pf24bit) {
      std::memcpy(dst, ScanLine(y), std::size_t(Width) * 3);
      dst += std::size_t(Width) * 3;
      continue;
    }
    for (int x = 0; x < Width; ++x) {
      TColor c = Pixel(x, y);
      *dst++ = BlueOf(c);
      *dst++ = GreenOf(c);
      *dst++ = RedOf(c);
    }
  }
  return out;
}

TBitmap TBitmap::Create(int W, int H, TPixelFormat Format) {
  TBitmap b;
  b.Width = W;
  b.Height = H;
  b.PixelFormat = Format;
  int bpp = b.BitsPerPixel();
  if (W <= 0 || H <= 0 || W > kMaxBitmapSide || H > kMaxBitmapSide || bpp == 0) {
    throw EBitmapError("Bitmap image is not valid: unsupported size or format");
  }
  b.Stride = StrideFor(W, bpp);
  b.Bits.assign(b.Stride * std::size_t(H), 0);
  // A grey ramp of i * 255 / (n - 1): 0 and 255 for 1 bit, steps of 17 for 4 bits, steps of 1 for
  // 8 bits.
  if (bpp <= 8) {
    int n = 1 << bpp;
    for (int i = 0; i < n; ++i) {
      std::uint32_t g = std::uint32_t(i * 255 / (n - 1));
      b.Palette.push_back((g << 16) | (g << 8) | g);
    }
  } else if (bpp == 16) {
    b.RedMask = 0x7C00, b.GreenMask = 0x03E0, b.BlueMask = 0x001F;
  } else if (bpp == 32) {
    b.RedMask = 0xFF0000, b.GreenMask = 0xFF00, b.BlueMask = 0xFF;
  }
  return b;
}

TBitmap DecodeBmp(std::span<const std::uint8_t> d) {
  // 14 bytes of file header plus 12 for the smallest info header.
  if (d.size() < 14 + 12) Invalid("file too short");
  if (d[0] != 'B' || d[1] != 'M') Invalid("missing BM signature");
  const std::uint32_t offBits = U32(d, 10);
  const std::uint32_t hdrSize = U32(d, 14);
  const bool core = hdrSize == 12;
  if (!core && hdrSize != 40 && hdrSize != 52 && hdrSize != 56 && hdrSize != 64 && hdrSize != 108 &&
      hdrSize != 124) {
    Invalid("unknown header version");
  }
  if (d.size() < 14 + std::size_t(hdrSize)) Invalid("truncated header");

  // Held in 64 bits so that negating the smallest 32-bit height cannot overflow.
  std::int64_t width, height;
  std::uint16_t planes, bpp;
  std::uint32_t compression = BI_RGB, clrUsed = 0;
  if (core) {
    // The 12-byte header has unsigned 16-bit sizes, so such an image is never top-down.
    width = U16(d, 18);
    height = U16(d, 20);
    planes = U16(d, 22);
    bpp = U16(d, 24);
  } else {
    width = std::int32_t(U32(d, 18));
    height = std::int32_t(U32(d, 22));
    planes = U16(d, 26);
    bpp = U16(d, 28);
    compression = U32(d, 30);
    clrUsed = U32(d, 46);
  }
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (planes != 1) Invalid("plane count is not 1");
  if (width <= 0 || height <= 0) Invalid("empty image");
  if (width > kMaxBitmapSide || height > kMaxBitmapSide) Invalid("image too large");

  TBitmap b;
  switch (bpp) {
    case 1:
      b.PixelFormat = TPixelFormat::pf1bit;
      break;
    case 4:
      b.PixelFormat = TPixelFormat::pf4bit;
      break;
    case 8:
      b.PixelFormat = TPixelFormat::pf8bit;
      break;
    case 16:
      b.PixelFormat = TPixelFormat::pf16bit;
      break;
    case 24:
      b.PixelFormat = TPixelFormat::pf24bit;
      break;
    case 32:
      b.PixelFormat = TPixelFormat::pf32bit;
      break;
    default:
      Invalid("unsupported bit count");
  }
  if (compression == BI_BITFIELDS) {
    if (bpp != 16 && bpp != 32) Invalid("bit fields need 16 or 32 bits per pixel");
  } else if (compression != BI_RGB) {
    Invalid("compressed bitmaps are not supported");
  }

  std::size_t after = 14 + hdrSize;  // where the masks (40-byte header) or the palette start
  // Defaults first, so that a plain 16- or 32-bit image has masks; bit fields replace them below.
  if (bpp == 16) {
    b.RedMask = 0x7C00, b.GreenMask = 0x03E0, b.BlueMask = 0x001F;
  } else if (bpp == 32) {
    b.RedMask = 0xFF0000, b.GreenMask = 0xFF00, b.BlueMask = 0xFF;
  }
  if (compression == BI_BITFIELDS) {
    // The masks sit at byte 54 either way: after a 40-byte header, which moves the colour table
    // and pixels back 12 bytes, or inside any longer header.
    std::size_t at = 14 + 40;
    if (hdrSize == 40) {
      if (d.size() < after + 12) Invalid("truncated bit fields");
      after += 12;
    }
    b.RedMask = U32(d, at);
    b.GreenMask = U32(d, at + 4);
    b.BlueMask = U32(d, at + 8);
  }

  if (bpp <= 8) {
    const std::uint32_t maxColors = 1u << bpp;
    // A count of 0 means a full table, and larger counts are cut to it: 8 bits with count 0 reads
    // 256 entries of 4 bytes, so 1024 bytes.
    std::uint32_t n = clrUsed == 0 ? maxColors : clrUsed;
    if (n > maxColors) n = maxColors;
    const std::size_t entry = core ? 3 : 4;
    if (after + std::size_t(n) * entry > d.size()) Invalid("truncated colour table");
    b.Palette.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) {
      std::size_t at = after + i * entry;
      b.Palette[i] = (std::uint32_t(d[at + 2]) << 16) | (std::uint32_t(d[at + 1]) << 8) | d[at];
    }
  }

  b.Width = int(width);
  b.Height = int(height);
  b.Stride = StrideFor(b.Width, bpp);
  const std::size_t bytes = b.Stride * std::size_t(b.Height);
  // offBits is checked against the size before the subtraction, so the unsigned difference cannot
  // wrap.
  if (offBits < 14 + hdrSize || offBits > d.size() || d.size() - offBits < bytes) {
    Invalid("truncated pixel data");
  }
  b.Bits.resize(bytes);
  for (int r = 0; r < b.Height; ++r) {
    // Bottom-up files store the top row last, so row 0 comes from file row Height - 1.
    int fileRow = topDown ? r : b.Height - 1 - r;
    std::memcpy(b.ScanLine(r), d.data() + offBits + std::size_t(fileRow) * b.Stride, b.Stride);
  }
  return b;
}

TBitmap LoadBitmapFromFile(const std::string& Path) {
  auto data = ReadFileBytes(Path, kMaxBitmapFileBytes);
  try {
    return DecodeBmp(data);
  } catch (const EBitmapError& e) {
    // Errors from reading the file pass through unchanged; only decoding errors gain the path.
    throw EBitmapError(std::string(e.what()) + " (" + Path + ")");
  }
}

std::vector<std::uint8_t> EncodeBmp(const TBitmap& b, bool TopDown) {
  const int bpp = b.BitsPerPixel();
  if (b.Empty() || bpp == 0) throw EBitmapError("Bitmap image is not valid: nothing to encode");
  // Bit fields are written only when the masks differ from the defaults that DecodeBmp and Create
  // assume.
  const bool fields =
      (bpp == 16 && (b.RedMask != 0x7C00 || b.GreenMask != 0x03E0 || b.BlueMask != 0x001F)) ||
      (bpp == 32 && (b.RedMask != 0xFF0000 || b.GreenMask != 0xFF00 || b.BlueMask != 0xFF));
  const std::uint32_t colors = bpp <= 8 ? std::uint32_t(b.Palette.size()) : 0;
  // For 8 bits with 256 colours and no bit fields: 14 + 40 + 1024 = 1078.
  const std::uint32_t off = 14 + 40 + (fields ? 12 : 0) + colors * 4;
  const std::uint32_t imageSize = std::uint32_t(b.Stride * std::size_t(b.Height));
  std::vector<std::uint8_t> out;
  out.reserve(off + imageSize);
  out.push_back('B');
  out.push_back('M');
  PutLE(out, off + imageSize, 4);
  PutLE(out, 0, 4);
  PutLE(out, off, 4);
  PutLE(out, 40, 4);
  PutLE(out, std::uint32_t(b.Width), 4);
  // A negative height marks a top-down image, the same rule DecodeBmp reads.
  PutLE(out, std::uint32_t(TopDown ? -b.Height : b.Height), 4);
  PutLE(out, 1, 2);
  PutLE(out, std::uint32_t(bpp), 2);
  PutLE(out, fields ? BI_BITFIELDS : BI_RGB, 4);
  PutLE(out, imageSize, 4);
  // Horizontal and vertical resolution in pixels per metre.
  PutLE(out, 2835, 4);
  PutLE(out, 2835, 4);
  PutLE(out, colors, 4);
  PutLE(out, 0, 4);
  if (fields) {
    PutLE(out, b.RedMask, 4);
    PutLE(out, b.GreenMask, 4);
    PutLE(out, b.BlueMask, 4);
  }
  // Each 0x00RRGGBB entry written lowest byte first becomes blue, green, red, 0, the order
  // DecodeBmp reads.
  for (std::uint32_t i = 0; i < colors; ++i) PutLE(out, b.Palette[i], 4);
  for (int r = 0; r < b.Height; ++r) {
    int row = TopDown ? r : b.Height - 1 - r;
    out.insert(out.end(), b.ScanLine(row), b.ScanLine(row) + b.Stride);
  }
  return out;
}

}  // namespace tw
