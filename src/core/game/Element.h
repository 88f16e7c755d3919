// The figures on the board: the player and the boxes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/Types.h"
#include "game/Bitmap.h"
#include "game/Sprite.h"
#include "services/WavePlayer.h"

namespace tw {

struct TRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const TRect&) const = default;
};

// What a figure needs from the window it lives on.
class IElementHost {
 public:
  virtual ~IElementHost() = default;
  virtual IWavePlayer& WavePlayer() = 0;
  // An area of the window (client pixels) whose look has changed.
  virtual void InvalidateRect(const TRect& R) = 0;
};

// A figure's sound above this size, or a texture larger than this on either side, counts as
// missing: no figure needs more, and a figure's sound and image are kept in memory.
inline constexpr std::size_t kMaxSoundBytes = 4u << 20;
inline constexpr int kMaxFigureSide = 256;

using TSharedBitmap = std::shared_ptr<const TBitmap>;
using TSharedSound = std::shared_ptr<const std::vector<std::uint8_t>>;
using TSharedSprite = std::shared_ptr<const TSprite>;

// A figure texture from a file, or null when it is missing, unreadable or too large.
TSharedBitmap LoadFigureBitmap(const std::string& FileName);
// A figure sound from a file, or null when it is missing, unreadable or too large.
TSharedSound LoadFigureSound(const std::string& FileName);

// What every box of a level shares: read once per level start, not once per box.
struct TBoxLook {
  TSharedBitmap Bitmap;
  TSharedSprite Sprite;  // the bitmap with its transparent colour cleared
  TSharedSound Sound;
  std::string SoundFile;
  static TBoxLook Load(const std::string& ImageFile, const std::string& SoundFile,
                       TColor TransparentColor);
};

class TElement {
 public:
  TElement(IElementHost* Owner, const std::string& FileName, int X, int Y, int OffsetX,
           int OffsetY);
  TElement(IElementHost* Owner, TSharedBitmap Image, int X, int Y, int OffsetX, int OffsetY);
  virtual ~TElement() = default;
  TElement(const TElement&) = delete;
  TElement& operator=(const TElement&) = delete;

  int PosX() const { return FPosX; }
  int PosY() const { return FPosY; }
  virtual void SetPosX(int Value);
  virtual void SetPosY(int Value);
  void MoveTo(int X, int Y);

  void LoadSound(const std::string& FileName);
  void SetSound(TSharedSound Sound, std::string FileName);

  // What Paint draws at (Left, Top): null when the figure paints nothing.
  virtual const TSprite* PaintImage() const;
  // The area the figure paints, in window pixels.
  TRect BoundsRect() const;

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  bool Visible() const { return FVisible; }
  int CellSize() const { return FCellSize; }
  int OffsetX() const { return FOffsetX; }
  int OffsetY() const { return FOffsetY; }
  const std::string& SoundFile() const { return FSoundFile; }
  const std::vector<std::uint8_t>& Sound() const;
  const TBitmap& Bitmap() const;

  std::function<void(const TElement&)> FOnPainted;  // called after painting when assigned

 protected:
  virtual int PaintWidth() const { return Bitmap().Width; }
  virtual int PaintHeight() const { return Bitmap().Height; }
  // Takes the cell size from an image (when there is one).
  void TakeCellSize(const TSharedBitmap& Image);
  void Hide();
  void Show();
  void PlaySound();

  IElementHost* FOwner;
  int FPosX;
  int FPosY;
  int FCellSize = 0;
  int FOffsetX;
  int FOffsetY;
  int FLeft = 0;
  int FTop = 0;
  bool FVisible = false;
  std::string FSoundFile;
  TSharedSound FSound;
  TSharedBitmap FBitmap;
  mutable TSharedSprite FSprite;  // made from FBitmap at the first paint
};

class TTollywinder : public TElement {
 public:
  TTollywinder(IElementHost* Owner, const std::array<std::string, 4>& FileNames, int X, int Y,
               int OffsetX, int OffsetY, TColor MaskColor);

  void Walk(int X, int Y, std::uint8_t Facing, bool Silent);
  void SetPosX(int Value) override;
  void SetPosY(int Value) override;
  const TSprite* PaintImage() const override;

  std::uint8_t Facing() const { return FFacing; }

 protected:
  int PaintWidth() const override { return kCellSize; }
  int PaintHeight() const override { return kCellSize; }

 private:
  std::uint8_t FFacing;
  std::array<TSprite, 4> FImages;  // left, up, right, down; the mask colour transparent
};

// A box: it paints the level's box look, whose sprite has the transparent colour cleared.
class TBox : public TElement {
 public:
  TBox(IElementHost* Owner, const TBoxLook& Look, int X, int Y, int OffsetX, int OffsetY);

  void Push(int X, int Y, bool Silent);
  const TSprite* PaintImage() const override;
};

}  // namespace tw
