// Shows the game's frame buffer 1:1 with the figures over it.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "game/Game.h"
#include "solve/Hint.h"

namespace tw {

class PlayfieldWidget : public QWidget {
  Q_OBJECT
 public:
  explicit PlayfieldWidget(QWidget* Parent = nullptr);

  void SetGame(const TGame* Game);
  // The frame buffer changed: convert it again before the next paint.
  void FrameChanged();
  // A figure's area in window coordinates (the game's pixel space) must be painted again.
  void InvalidateFigureRect(const TRect& R);

  QSize sizeHint() const override { return {kFrameWidth, kFrameHeight}; }

  // Whether the box at From can be taken to To: asked while a box is dragged, for the cursor.
  std::function<bool(TCellPos From, TCellPos To)> CanDrop;
  // The hint to show over the board, or null.
  std::function<const THint*()> ShownHint;

 signals:
  // A click on a cell (a box clicked without dragging it too).
  void CellClicked(int X, int Y);
  // A box dragged from one cell and let go on another.
  void BoxDropped(int FromX, int FromY, int ToX, int ToY);

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

 private:
  void Paint(QPaintEvent& Event);
  void DrawFigure(class QPainter& Painter, const TElement& Figure, const QRect& Clip);

  static TCellPos CellAt(const QPointF& P);
  void DrawDeadMark(QPainter& Painter, const TElement& Box);
  void DrawHint(QPainter& Painter, const THint& Hint);

  const TGame* FGame = nullptr;
  bool FDragging = false;
  TCellPos FDragFrom;
  TCellPos FDragOver;
  QImage FFrameImage;  // RGB32 copy of the frame buffer; cheap to draw
  bool FFrameDirty = true;
};

}  // namespace tw
