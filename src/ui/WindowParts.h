// Parts of the main window that are no concern of the game: the thin frame drawn round it, and
// what the game shows put into the window's widgets.
#pragma once

#include <QPainter>
#include <QWidget>
#include <string>

#include "PlayfieldWidget.h"
#include "Ribbon.h"
#include "StatusBar.h"
#include "game/Game.h"

namespace tw {

// The window's thin frame, drawn over its edges while the ribbon draws the caption.
class TWindowFrame : public QWidget {
 public:
  explicit TWindowFrame(const TRibbon& Ribbon, QWidget* Parent) : QWidget(Parent), FRibbon(Ribbon) {
    setObjectName("WindowFrame");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!FRibbon.SupportNonClientDrawing()) return;
    QPainter p(this);
    p.setPen(FRibbon.Colours().Line);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }

 private:
  const TRibbon& FRibbon;
};

// What the game shows, put into the window's widgets.
class TGameViewAdapter final : public IGameView {
 public:
  TGameViewAdapter(QWidget& Window, TRibbon& Ribbon, TStatusBar& StatusBar, PlayfieldWidget& Image)
      : FWindow(Window), FRibbon(Ribbon), FStatusBar(StatusBar), FImage(Image) {}
  void SetCaption(const std::string& Text) override {
    FWindow.setWindowTitle(QString::fromLocal8Bit(Text));
    FRibbon.SetCaption(FWindow.windowTitle());
  }
  void SetMovesCaption(const std::string& Text) override {
    FStatusBar.dxmoves()->setText(QString::fromLocal8Bit(Text));
  }
  void SetPushesCaption(const std::string& Text) override {
    FStatusBar.dxpushes()->setText(QString::fromLocal8Bit(Text));
  }
  void SetFiguresCaptions(const std::string& BoxChanges, const std::string& Sessions) override {
    FStatusBar.dxboxchanges()->setText(QString::fromLocal8Bit(BoxChanges));
    FStatusBar.dxsessions()->setText(QString::fromLocal8Bit(Sessions));
  }
  void FrameChanged() override { FImage.FrameChanged(); }
  void InvalidateRect(const TRect& R) override { FImage.InvalidateFigureRect(R); }

 private:
  QWidget& FWindow;
  TRibbon& FRibbon;
  TStatusBar& FStatusBar;
  PlayfieldWidget& FImage;
};

}  // namespace tw
