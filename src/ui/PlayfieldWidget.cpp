#include "PlayfieldWidget.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <bit>
#include <cstring>

namespace tw {
namespace {

// One row of the frame's blue-green-red bytes as 32-bit pixels. On a little-endian machine a
// pixel is its three bytes read as one word with the top byte set: a third of the work of
// taking the bytes one by one, on the path to the first frame.
void ConvertRow(const std::uint8_t* From, QRgb* To, int Width) {
  int x = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; x + 1 < Width; ++x) {  // the fourth byte read is the next pixel's: never past the row
      std::uint32_t word;
      std::memcpy(&word, From + 3 * x, sizeof word);
      To[x] = word | 0xff000000u;
    }
  }
  for (; x < Width; ++x) To[x] = qRgb(From[3 * x + 2], From[3 * x + 1], From[3 * x]);
}

}  // namespace

PlayfieldWidget::PlayfieldWidget(QWidget* Parent) : QWidget(Parent) {
  setObjectName("Image");
  setFixedSize(kFrameWidth, kFrameHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
}

void PlayfieldWidget::SetGame(const TGame* Game) {
  FGame = Game;
  FrameChanged();
}

void PlayfieldWidget::FrameChanged() {
  FFrameDirty = true;
  update();
}

void PlayfieldWidget::InvalidateFigureRect(const TRect& R) {
  if (!FGame || R.Width <= 0 || R.Height <= 0) return;
  update(R.Left - FGame->ImageLeft(), R.Top - FGame->ImageTop(), R.Width, R.Height);
}

void PlayfieldWidget::DrawFigure(QPainter& Painter, const TElement& Figure, const QRect& Clip) {
  if (!Figure.Visible()) return;
  const TSprite* sprite = Figure.PaintImage();
  if (!sprite) return;
  const QRect at(Figure.Left() - FGame->ImageLeft(), Figure.Top() - FGame->ImageTop(),
                 sprite->Width, sprite->Height);
  if (!at.intersects(Clip)) return;
  const QImage image(reinterpret_cast<const uchar*>(sprite->Pixels.data()), sprite->Width,
                     sprite->Height, sprite->Width * 4, QImage::Format_ARGB32_Premultiplied);
  Painter.drawImage(at.topLeft(), image);
  if (Figure.FOnPainted) Figure.FOnPainted(Figure);
}

void PlayfieldWidget::paintEvent(QPaintEvent* Event) {
  // Nothing may escape a paint: what cannot be drawn (out of memory) is left out this time.
  try {
    Paint(*Event);
  } catch (const std::exception&) {
    FFrameDirty = true;
  }
}

void PlayfieldWidget::Paint(QPaintEvent& Event) {
  QPainter painter(this);
  const QRect clip = Event.rect();
  if (!FGame) {
    painter.fillRect(clip, Qt::black);
    return;
  }
  if (FFrameDirty) {
    // Converted once per change: drawing a 24-bit image on every paint costs ten times more.
    // Into the image already there: a new one each time would briefly hold two (2.5 MB more).
    if (FFrameImage.isNull()) FFrameImage = QImage(kFrameWidth, kFrameHeight, QImage::Format_RGB32);
    const std::uint8_t* from = FGame->Frame().Bits();
    for (int y = 0; y < kFrameHeight; ++y, from += kFrameStride)
      ConvertRow(from, reinterpret_cast<QRgb*>(FFrameImage.scanLine(y)), kFrameWidth);
    FFrameDirty = false;
  }
  for (const QRect& r : Event.region()) painter.drawImage(r.topLeft(), FFrameImage, r);
  // Figures made later lie over earlier ones.
  if (FGame->Keeper()) DrawFigure(painter, *FGame->Keeper(), clip);
  const std::vector<bool> lost = FGame->LostBoxes();
  for (std::size_t i = 0; i < FGame->Boxes().size(); ++i) {
    const TBox& box = *FGame->Boxes()[i];
    DrawFigure(painter, box, clip);
    if (box.Visible() && i < lost.size() && lost[i]) DrawDeadMark(painter, box);
  }
  if (ShownHint) {
    if (const THint* hint = ShownHint()) DrawHint(painter, *hint);
  }
}

// The walk as a trail of dots, the box framed, and an arrow the way it goes.
void PlayfieldWidget::DrawHint(QPainter& Painter, const THint& Hint) {
  const QColor mark = palette().color(QPalette::Active, QPalette::BrightText);
  const QColor back = palette().color(QPalette::Active, QPalette::Highlight);
  auto centre = [](TCellPos P) {
    return QPointF(P.X * kCellSize + kCellSize / 2.0, P.Y * kCellSize + kCellSize / 2.0);
  };
  Painter.save();
  Painter.setRenderHint(QPainter::Antialiasing);
  Painter.setPen(QPen(mark, 1));
  Painter.setBrush(back);
  for (const TCellPos& p : Hint.Walk) Painter.drawEllipse(centre(p), 4.5, 4.5);
  const QRectF box(Hint.Box.X * kCellSize + 1.5, Hint.Box.Y * kCellSize + 1.5, kCellSize - 3,
                   kCellSize - 3);
  Painter.setBrush(Qt::NoBrush);
  Painter.setPen(QPen(back, 3));
  Painter.drawRect(box);
  const TCellPos d = KeyDelta(Hint.Push);
  const QPointF from = centre(Hint.Box);
  const QPointF dir(d.X, d.Y), side(-d.Y, d.X);
  const QPointF tip = from + dir * (kCellSize * 0.95);
  const QPolygonF arrow({from + dir * 6 + side * 4, tip - dir * 9 + side * 4,
                         tip - dir * 9 + side * 9, tip, tip - dir * 9 - side * 9,
                         tip - dir * 9 - side * 4, from + dir * 6 - side * 4});
  Painter.setPen(QPen(mark, 1.5));
  Painter.setBrush(back);
  Painter.drawPolygon(arrow);
  Painter.restore();
}

// A box that can never reach a target wears a warning: undo the push that put it there.
void PlayfieldWidget::DrawDeadMark(QPainter& Painter, const TElement& Box) {
  const QRect cell(Box.Left() - FGame->ImageLeft(), Box.Top() - FGame->ImageTop(), kCellSize,
                   kCellSize);
  const QColor mark = palette().color(QPalette::Active, QPalette::BrightText);
  const QColor back = palette().color(QPalette::Active, QPalette::Highlight);
  Painter.save();
  Painter.setRenderHint(QPainter::Antialiasing);
  const QRectF badge(cell.right() - 13.5, cell.top() + 0.5, 13, 13);
  Painter.setPen(QPen(mark, 1));
  Painter.setBrush(back);
  Painter.drawEllipse(badge);
  QFont f = font();
  f.setPixelSize(11);
  f.setBold(true);
  Painter.setFont(f);
  Painter.drawText(badge, Qt::AlignCenter, "!");
  Painter.restore();
}

TCellPos PlayfieldWidget::CellAt(const QPointF& P) {
  return {int(P.x()) / kCellSize, int(P.y()) / kCellSize};
}

void PlayfieldWidget::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() != Qt::LeftButton || !FGame) return;
  const TCellPos at = CellAt(Event->position());
  if (FGame->Board().FindBox(at) >= 0) {
    FDragging = true;
    FDragFrom = FDragOver = at;
    setCursor(Qt::ClosedHandCursor);
  } else {
    emit CellClicked(at.X, at.Y);
  }
}

void PlayfieldWidget::mouseMoveEvent(QMouseEvent* Event) {
  if (!FDragging) return;
  const TCellPos at = CellAt(Event->position());
  if (at == FDragOver) return;
  FDragOver = at;
  const bool can = at == FDragFrom || (CanDrop && CanDrop(FDragFrom, at));
  setCursor(can ? Qt::ClosedHandCursor : Qt::ForbiddenCursor);
}

void PlayfieldWidget::mouseReleaseEvent(QMouseEvent* Event) {
  if (!FDragging || Event->button() != Qt::LeftButton) return;
  FDragging = false;
  unsetCursor();
  const TCellPos at = CellAt(Event->position());
  if (at == FDragFrom) {
    emit CellClicked(at.X, at.Y);
  } else {
    emit BoxDropped(FDragFrom.X, FDragFrom.Y, at.X, at.Y);
  }
}

}  // namespace tw
