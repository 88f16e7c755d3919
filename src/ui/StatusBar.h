// The status bar under the playfield: the link panel, the move counter and the level button,
// painted in the ribbon's colour scheme.
#pragma once

#include <QLabel>
#include <QMenu>
#include <QProgressBar>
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
  // Undo, redo and hint, and what the hint search says.
  QToolButton* dxUndo() const { return FUndo; }
  QToolButton* dxRedo() const { return FRedo; }
  QToolButton* dxHint() const { return FHint; }
  QLabel* dxHintStatus() const { return FHintStatus; }
  QProgressBar* dxHintProgress() const { return FHintProgress; }
  QLabel* dxmoves() const { return FMoves; }
  QLabel* dxpushes() const { return FPushes; }
  QLabel* dxboxchanges() const { return FBoxChanges; }
  QLabel* dxsessions() const { return FSessions; }
  QToolButton* dxLevels() const { return FLevels; }
  QMenu* PopUpMenu2() const { return FMenu; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void TakeColours();

  const TRibbon& FRibbon;
  QWidget* FLinkPanel;
  QToolButton* FLink;
  QToolButton* FUndo;
  QToolButton* FRedo;
  QToolButton* FHint;
  QLabel* FHintStatus;
  QProgressBar* FHintProgress;
  QLabel* FMoves;
  QLabel* FPushes;
  QLabel* FBoxChanges;
  QLabel* FSessions;
  QToolButton* FLevels;
  QMenu* FMenu;
};

}  // namespace tw
