/*
 * Builds the status bar as one row of panels: the link, the undo, redo and hint buttons with the
 * hint search's status, the move counters, and the level button. The constructor takes the
 * ribbon's colours once and again each time the ribbon reports a colour scheme change. paintEvent
 * reads the same colours on every paint, so the gradient, the top line and the grooves follow the
 * scheme without any state of their own. The ribbon is held by reference for the bar's whole life.
 */
#include "StatusBar.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>

#include "Ribbon.h"

namespace tw {

TStatusBar::TStatusBar(QWidget* Parent, const TRibbon& Ribbon) : QWidget(Parent), FRibbon(Ribbon) {
  setObjectName("dxStatusBar");
  setFixedHeight(kStatusBarHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 2, 4, 2);
  row->setSpacing(8);
  // Each panel is a named child with its own horizontal layout, appended to the row in call order.
  // paintEvent finds three of them by these names, so renaming one drops its groove.
  auto panel = [this, row](const char* name) {
    auto* w = new QWidget(this);
    w->setObjectName(name);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(6, 0, 6, 0);
    row->addWidget(w);
    return w;
  };
  FLinkPanel = panel("QuentavoxBar");
  QWidget* play = panel("dxBarPlay");
  QWidget* moves = panel("dxBarMovements");
  QWidget* levels = panel("dxBarLevels");

  auto button = [this, play](const char* Name, const QString& Text, const QString& Tip) {
    auto* b = new QToolButton(play);
    b->setObjectName(Name);
    b->setText(Text);
    b->setToolTip(Tip);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);  // the arrows stay with the board
    play->layout()->addWidget(b);
    return b;
  };
  play->layout()->setSpacing(2);
  FUndo = button("dxUndo", "Undo", "Take back the last move (Backspace, Ctrl+Z)");
  FRedo = button("dxRedo", "Redo", "Make the move taken back again (Ctrl+Y)");
  FHint = button("dxHint", "Hint", "Show the next push of a way to win; again plays it (H)");
  FHintStatus = new QLabel(this);
  FHintStatus->setObjectName("dxHintStatus");
  FHintStatus->setMinimumWidth(40);
  FHintStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // Index 2 puts the status right after the play panel, since the row then holds link, play, moves
  // and levels. Its stretch of 1 gives it the spare width, and the Ignored horizontal policy cuts
  // a long message instead of widening the bar.
  row->insertWidget(2, FHintStatus, 1);
  FHintProgress = new QProgressBar(this);
  FHintProgress->setObjectName("dxHintProgress");
  // The value is read as a percentage. The bar stays hidden until something shows it.
  FHintProgress->setRange(0, 100);
  FHintProgress->setFixedSize(70, 12);
  FHintProgress->setTextVisible(false);
  FHintProgress->hide();
  // Inserted at index 3, so it sits between the hint status and the move counters.
  row->insertWidget(3, FHintProgress);

  FLink = new QToolButton(FLinkPanel);
  FLink->setObjectName("dxQuentavox");
  FLink->setAutoRaise(true);
  FLink->setFocusPolicy(Qt::ClickFocus);
  FLink->setCursor(Qt::PointingHandCursor);
  FLink->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  FLink->setIconSize(QSize(16, 16));
  FLink->setFixedWidth(240);
  QFont link("Tahoma");
  link.setPixelSize(11);
  link.setUnderline(true);
  FLink->setFont(link);
  // With zero margins the link button fills its panel.
  FLinkPanel->layout()->setContentsMargins(0, 0, 0, 0);
  FLinkPanel->layout()->addWidget(FLink);

  FMoves = new QLabel("moves:", moves);
  FMoves->setObjectName("dxmoves");
  FMoves->setMinimumWidth(90);
  moves->layout()->addWidget(FMoves);
  FPushes = new QLabel("pushes:", moves);
  FPushes->setObjectName("dxpushes");
  FPushes->setMinimumWidth(90);
  moves->layout()->addWidget(FPushes);
  FBoxChanges = new QLabel("box changes:", moves);
  FBoxChanges->setObjectName("dxboxchanges");
  FBoxChanges->setMinimumWidth(100);
  FBoxChanges->setToolTip("A push of another box than the push before it (the first push counts)");
  moves->layout()->addWidget(FBoxChanges);
  FSessions = new QLabel("sessions:", moves);
  FSessions->setObjectName("dxsessions");
  FSessions->setMinimumWidth(80);
  FSessions->setToolTip("Pushing sessions: runs of pushes with no step between them");
  moves->layout()->addWidget(FSessions);

  FLevels = new QToolButton(levels);
  FLevels->setObjectName("dxLevels");
  FLevels->setText("Level 1");
  FLevels->setAutoRaise(true);
  FLevels->setFocusPolicy(Qt::ClickFocus);
  // A click opens the levels menu at once, with no separate arrow to press.
  FLevels->setPopupMode(QToolButton::InstantPopup);
  FLevels->setMinimumWidth(80);
  FMenu = new QMenu(FLevels);
  FMenu->setObjectName("PopUpMenu2");
  FLevels->setMenu(FMenu);
  levels->layout()->addWidget(FLevels);
  // Runs before the connection is made, so the first paint already has the scheme's text colours.
  TakeColours();
  connect(&Ribbon, &TRibbon::ColorSchemeChanged, this, [this] { TakeColours(); });
}

void TStatusBar::TakeColours() {
  const TSkinColours& c = FRibbon.Colours();
  for (QWidget* w :
       {static_cast<QWidget*>(FLink), static_cast<QWidget*>(FMoves), static_cast<QWidget*>(FPushes),
        static_cast<QWidget*>(FBoxChanges), static_cast<QWidget*>(FSessions),
        static_cast<QWidget*>(FLevels), static_cast<QWidget*>(FUndo), static_cast<QWidget*>(FRedo),
        static_cast<QWidget*>(FHint), static_cast<QWidget*>(FHintStatus)}) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c.Text);
    // Only the link button draws its text in the link colour. Every other widget gets the plain
    // text colour for both roles, so labels and tool buttons match.
    p.setColor(QPalette::ButtonText, w == FLink ? c.Link : c.Text);
    w->setPalette(p);
  }
}

void TStatusBar::paintEvent(QPaintEvent*) {
  const TSkinColours& c = FRibbon.Colours();
  QPainter p(this);
  QLinearGradient g(0, 0, 0, height());
  g.setColorAt(0, c.StatusTop);
  g.setColorAt(1, c.StatusBottom);
  p.fillRect(rect(), g);
  p.setPen(c.Line);
  // A frame-coloured line along the top separates the bar from what lies above it.
  p.drawLine(0, 0, width(), 0);
  // A groove before each panel but the first.
  for (const char* name : {"dxBarPlay", "dxBarMovements", "dxBarLevels"}) {
    // Each groove sits 4 pixels left of its panel, the middle of the row's 8-pixel spacing. A
    // frame-coloured line and a status-top-coloured line beside it form the groove, and a panel
    // not found by name is skipped.
    if (auto* w = findChild<QWidget*>(name)) {
      const int x = w->geometry().left() - 4;
      p.setPen(c.Line);
      p.drawLine(x, 4, x, height() - 5);
      p.setPen(c.StatusTop);
      p.drawLine(x + 1, 4, x + 1, height() - 5);
    }
  }
}

}  // namespace tw
