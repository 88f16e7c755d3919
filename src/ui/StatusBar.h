// The status bar under the playfield: the link panel, the move counter and the level button,
// painted in the ribbon's colour scheme.
#pragma once

#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QWidget>

namespace tw {

class TRibbon;

inline constexpr int kStatusBarHeight = 28;

class TStatusBar : public QWidget {
  Q_OBJECT
 public:
  TStatusBar(QWidget* Parent, const TRibbon& Ribbon);

  QWidget* QuentavoxBar() const { return FLinkPanel; }
  QToolButton* dxQuentavox() const { return FLink; }
  QLabel* dxmoves() const { return FMoves; }
  QLabel* dxpushes() const { return FPushes; }
  QToolButton* dxLevels() const { return FLevels; }
  QMenu* PopUpMenu2() const { return FMenu; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void TakeColours();

  const TRibbon& FRibbon;
  QWidget* FLinkPanel;
  QToolButton* FLink;
  QLabel* FMoves;
  QLabel* FPushes;
  QToolButton* FLevels;
  QMenu* FMenu;
};

}  // namespace tw
