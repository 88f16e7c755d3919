/*
 * Loads figure images and sounds into shared read-only buffers, treating a missing, unreadable or
 * oversized file as null, and builds the board figures on them. A figure keeps a cell position and
 * a pixel position of cell times cell size plus offset; each move hides it and then shows it, so
 * the host invalidates both the old and the new area. The player keeps one sprite per facing and
 * paints the one it faces; a box paints the sprite shared through its level's TBoxLook. Sounds
 * play through the host's wave player.
 */
#include "game/Element.h"

#include "support/FileUtil.h"

namespace tw {

TSharedBitmap LoadFigureBitmap(const std::string& FileName) {
  if (!FileExists(FileName)) return nullptr;
  try {
    auto bitmap = std::make_shared<TBitmap>(LoadBitmapFromFile(FileName));
    // Larger textures are dropped like missing ones, so only small images stay in memory.
    if (bitmap->Width > kMaxFigureSide || bitmap->Height > kMaxFigureSide) return nullptr;
    return bitmap;
  } catch (const std::exception&) {
    return nullptr;  // an unreadable image counts as a missing one
  }
}

TSharedSound LoadFigureSound(const std::string& FileName) {
  if (!FileExists(FileName)) return nullptr;
  try {
    return std::make_shared<const std::vector<std::uint8_t>>(
        ReadFileBytes(FileName, kMaxSoundBytes));
  } catch (const std::exception&) {
    return nullptr;  // an unreadable sound leaves the figure silent, like a missing one
  }
}

TBoxLook TBoxLook::Load(const std::string& ImageFile, const std::string& SoundFile,
                        TColor TransparentColor) {
  TBoxLook look;
  look.Bitmap = LoadFigureBitmap(ImageFile);
  if (look.Bitmap) {
    // The sprite is built once here and shared by every box of the level.
    look.Sprite = std::make_shared<const TSprite>(MakeSprite(*look.Bitmap, TransparentColor));
  }
  look.Sound = LoadFigureSound(SoundFile);
  // SoundFile stays empty unless the sound loaded.
  if (look.Sound) look.SoundFile = SoundFile;
  return look;
}

TElement::TElement(IElementHost* Owner, const std::string& FileName, int X, int Y, int OffsetX,
                   int OffsetY)
    : TElement(Owner, LoadFigureBitmap(FileName), X, Y, OffsetX, OffsetY) {}

TElement::TElement(IElementHost* Owner, TSharedBitmap Image, int X, int Y, int OffsetX, int OffsetY)
    : FOwner(Owner), FPosX(X), FPosY(Y), FOffsetX(OffsetX), FOffsetY(OffsetY) {
  // The cell size must be known before the pixel position is worked out; without an image it stays
  // 0, and the figure sits at its offset.
  TakeCellSize(Image);
  FBitmap = std::move(Image);
  FLeft = FPosX * FCellSize + FOffsetX;
  FTop = FPosY * FCellSize + FOffsetY;
  // FVisible starts false, so this first Show always invalidates the figure's area.
  Show();
}

void TElement::TakeCellSize(const TSharedBitmap& Image) {
  if (Image) FCellSize = Image->Width;
}

const TBitmap& TElement::Bitmap() const {
  // A static empty bitmap lets callers take a reference even when no image loaded.
  static const TBitmap kNone;
  return FBitmap ? *FBitmap : kNone;
}

const std::vector<std::uint8_t>& TElement::Sound() const {
  static const std::vector<std::uint8_t> kNone;
  return FSound ? *FSound : kNone;
}

void TElement::LoadSound(const std::string& FileName) {
  TSharedSound sound = LoadFigureSound(FileName);
  if (sound) SetSound(std::move(sound), FileName);
}

void TElement::SetSound(TSharedSound Sound, std::string FileName) {
  FSound = std::move(Sound);
  FSoundFile = std::move(FileName);
}

TRect TElement::BoundsRect() const {
  return {FLeft, FTop, PaintWidth(), PaintHeight()};
}

void TElement::Hide() {
  if (!FVisible) return;
  FVisible = false;
  // BoundsRect uses the current position, so MoveTo hides before it moves to clear the old area.
  if (FOwner) FOwner->InvalidateRect(BoundsRect());
}

void TElement::Show() {
  if (FVisible) return;
  FVisible = true;
  if (FOwner) FOwner->InvalidateRect(BoundsRect());
}

void TElement::PlaySound() {
  if (FOwner && FSound && !FSound->empty()) FOwner->WavePlayer().PlayWaveFromMemory(*FSound);
}

void TElement::MoveTo(int X, int Y) {
  Hide();
  // A negative coordinate leaves that axis alone; SetPosX and SetPosY pass -1 for the other axis.
  if (X >= 0) {
    FPosX = X;
    FLeft = FCellSize * X + FOffsetX;
  }
  if (Y >= 0) {
    FPosY = Y;
    FTop = FCellSize * Y + FOffsetY;
  }
  Show();
}

void TElement::SetPosX(int Value) {
  MoveTo(Value, -1);
}

void TElement::SetPosY(int Value) {
  MoveTo(-1, Value);
}

const TSprite* TElement::PaintImage() const {
  if (!FBitmap) return nullptr;
  // Built at the first paint, with no transparent colour; FSprite is mutable so that a const call
  // can cache it.
  if (!FSprite) FSprite = std::make_shared<const TSprite>(MakeSprite(*FBitmap, std::nullopt));
  return FSprite->Empty() ? nullptr : FSprite.get();
}

TTollywinder::TTollywinder(IElementHost* Owner, const std::array<std::string, 4>& FileNames, int X,
                           int Y, int OffsetX, int OffsetY, TColor MaskColor)
    : TElement(Owner, FileNames[0], X, Y, OffsetX, OffsetY), FFacing(1) {
  for (std::size_t i = 0; i < 4; ++i) {
    // The first texture reuses the image the base constructor loaded; each texture that loads sets
    // the cell size again, so the last one decides it.
    const TSharedBitmap texture = i == 0 ? FBitmap : LoadFigureBitmap(FileNames[i]);
    TakeCellSize(texture);
    if (texture) FImages[i] = MakeSprite(*texture, MaskColor, kCellSize, kCellSize);
  }
  // The cell size may have changed with the textures; the figure was placed with the first.
  Hide();
  FLeft = FPosX * FCellSize + FOffsetX;
  FTop = FPosY * FCellSize + FOffsetY;
  Show();
}

void TTollywinder::Walk(int X, int Y, std::uint8_t Facing, bool Silent) {
  FFacing = Facing;
  // The step sound starts before the move.
  if (!Silent) PlaySound();
  MoveTo(X, Y);
}

void TTollywinder::SetPosX(int Value) {
  // An equal value leaves the facing as it was.
  if (Value > FPosX) {
    FFacing = std::uint8_t(vkRight);
  } else if (Value < FPosX) {
    FFacing = std::uint8_t(vkLeft);
  }
  TElement::SetPosX(Value);
}

void TTollywinder::SetPosY(int Value) {
  if (Value > FPosY) {
    FFacing = std::uint8_t(vkDown);
  } else if (Value < FPosY) {
    FFacing = std::uint8_t(vkUp);
  }
  TElement::SetPosY(Value);
}

const TSprite* TTollywinder::PaintImage() const {
  // Only the four facings from vkLeft on have a sprite; any other value, or a texture that did not
  // load, paints nothing.
  int index = int(FFacing) - vkLeft;
  if (index < 0 || index > 3 || FImages[std::size_t(index)].Empty()) return nullptr;
  return &FImages[std::size_t(index)];
}

TBox::TBox(IElementHost* Owner, const TBoxLook& Look, int X, int Y, int OffsetX, int OffsetY)
    : TElement(Owner, Look.Bitmap, X, Y, OffsetX, OffsetY) {
  // The box uses the look's shared sprite, so it never builds one of its own.
  FSprite = Look.Sprite;
  if (Look.Sound) SetSound(Look.Sound, Look.SoundFile);
}

void TBox::Push(int X, int Y, bool Silent) {
  if (!Silent) PlaySound();
  MoveTo(X, Y);
}

const TSprite* TBox::PaintImage() const {
  return FSprite && !FSprite->Empty() ? FSprite.get() : nullptr;
}

}  // namespace tw
