/*
 * Lays out and paints the ribbon, its groups and its flat glyph buttons, and keeps its folded and
 * floating states. Colours are never copied into these widgets: the ribbon, each group and each
 * glyph button read Colours() from the current scheme pointer whenever they paint, so a scheme
 * change only has to repaint them. Widgets are placed by hand from fixed pixel sizes in Relayout,
 * which runs on every resize. FMinimized and FFloating combine in ApplyHeight: groups show when
 * the ribbon is unfolded or floating. While floating, an application-wide event filter watches for
 * presses outside the ribbon.
 */
#include "Ribbon.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tw {
namespace {

// Height of the caption band at the bottom of each group; also the group layout's bottom margin,
// so the buttons stay above the band.
constexpr int kGroupCaptionHeight = 18;
// 26 + 23 = 49: where the group panel starts, and the whole height of a folded ribbon.
constexpr int kPanelTop = TRibbon::kCaptionHeight + TRibbon::kTabHeight;
// Width of each window button; with the caption drawn, the two of them take the right 60 pixels.
constexpr int kCaptionButtonWidth = 30;

enum class TGlyph { Minimise, Close, FoldUp, FoldDown };

// A flat button of the caption strip or the tab row that draws its glyph in the colour of the
// surface it sits on.
class TGlyphButton : public QToolButton {
 public:
  // Keeps a reference to the ribbon to read its colours at paint time; the ribbon is the button's
  // parent here, so it lives at least as long.
  TGlyphButton(const char* Name, const QString& Hint, TGlyph Glyph, const TRibbon& Ribbon,
               QWidget* Parent)
      : QToolButton(Parent), FGlyph(Glyph), FRibbon(Ribbon) {
    setObjectName(Name);
    setToolTip(Hint);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
  }
  void SetGlyph(TGlyph Glyph) {
    FGlyph = Glyph;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const TSkinColours& c = FRibbon.Colours();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse()) {
      // The hover background is the highlight colour for Close and the line colour for the other
      // glyphs.
      p.fillRect(rect(), FGlyph == TGlyph::Close ? c.Highlight : c.Line);
    }
    // Only a hovered Close switches to the highlight text colour, so its cross stays readable on
    // the highlight.
    const QColor ink = underMouse() && FGlyph == TGlyph::Close ? c.HighlightText : c.CaptionText;
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF m = QRectF(rect()).center();
    switch (FGlyph) {
      case TGlyph::Minimise:
        p.drawLine(m + QPointF(-5, 4), m + QPointF(5, 4));
        break;
      case TGlyph::Close:
        p.drawLine(m + QPointF(-4.5, -4.5), m + QPointF(4.5, 4.5));
        p.drawLine(m + QPointF(-4.5, 4.5), m + QPointF(4.5, -4.5));
        break;
      case TGlyph::FoldUp:
      case TGlyph::FoldDown: {
        // d mirrors the chevron: for FoldUp (d = -1) the points are (-4,2), (0,-2), (4,2) from the
        // centre, a caret pointing up, since y grows downward.
        const double d = FGlyph == TGlyph::FoldUp ? -1 : 1;
        p.drawPolyline(
            QPolygonF({m + QPointF(-4, -2 * d), m + QPointF(0, 2 * d), m + QPointF(4, -2 * d)}));
        break;
      }
    }
  }

 private:
  TGlyph FGlyph;
  const TRibbon& FRibbon;
};

}  // namespace

TRibbonGroup::TRibbonGroup(const QString& Name, const QString& Caption, TRibbon* Parent)
    : QWidget(Parent), FRibbon(*Parent), FCaption(Caption) {
  setObjectName(Name);
  auto* layout = new QVBoxLayout(this);
  // A bottom margin of 18 + 1 = 19 pixels keeps the content row clear of the caption band painted
  // in paintEvent.
  layout->setContentsMargins(4, 3, 4, kGroupCaptionHeight + 1);
  layout->setSpacing(0);
  FContent = new QWidget(this);
  auto* row = new QHBoxLayout(FContent);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  layout->addWidget(FContent);
  // The caption text plus 24 pixels; Relayout widens the group to its content's width when that is
  // larger.
  setMinimumWidth(fontMetrics().horizontalAdvance(Caption) + 24);
}

QToolButton* TRibbonGroup::AddLargeButton(const QString& Name, const QString& Caption,
                                          const QIcon& Icon) {
  auto* b = new QToolButton(FContent);
  b->setObjectName(Name);
  b->setText(Caption);
  b->setIcon(Icon);
  b->setIconSize(QSize(32, 32));
  b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  b->setAutoRaise(true);
  b->setFocusPolicy(Qt::ClickFocus);  // a used button keeps the keys until the focus returns
  b->setMinimumSize(44, 66);
  // This cast holds only because the constructor gave FContent a QHBoxLayout.
  static_cast<QHBoxLayout*>(FContent->layout())->addWidget(b);
  return b;
}

void TRibbonGroup::paintEvent(QPaintEvent*) {
  const TSkinColours& c = FRibbon.Colours();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Insets by 1.5 pixels so the 1-pixel outline and its rounded corners stay inside the widget.
  const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
  QLinearGradient body(r.topLeft(), r.bottomLeft());
  body.setColorAt(0, c.GroupTop);
  body.setColorAt(1, c.GroupBottom);
  p.setPen(QPen(c.Line, 1));
  p.setBrush(body);
  p.drawRoundedRect(r, 3, 3);
  const QRectF caption(r.left(), r.bottom() - kGroupCaptionHeight, r.width(), kGroupCaptionHeight);
  QLinearGradient band(caption.topLeft(), caption.bottomLeft());
  band.setColorAt(0, c.GroupBandTop);
  band.setColorAt(1, c.GroupBandBottom);
  p.setBrush(band);
  p.setPen(Qt::NoPen);
  // No pen, and a half-pixel inset, so the band does not cover the outline drawn just before.
  p.drawRoundedRect(caption.adjusted(0.5, 0, -0.5, -0.5), 3, 3);
  p.setPen(c.Text);
  p.drawText(caption, Qt::AlignCenter, FCaption);
}

TRibbon::TRibbon(QWidget* Parent) : QWidget(Parent) {
  setObjectName("Ribbon");
  setFixedHeight(kRibbonHeight);
  setFocusPolicy(Qt::NoFocus);  // no tab stop
  setAttribute(Qt::WA_Hover);
  // The design-time scheme; the skins are added by name (AddColorScheme).
  const TSkin& design = TSkinLibrary::Instance().Default();
  // The first entry is the library's default skin. Only pointers are stored, so every added skin
  // has to outlive the ribbon.
  FSchemes.emplace_back(design.Name(), &design);
  FScheme = &design;

  FIcon = new QLabel(this);
  FIcon->setObjectName("RibbonIcon");
  FQuickBar = new QWidget(this);
  FQuickBar->setObjectName("RibbonBar");
  auto* row = new QHBoxLayout(FQuickBar);
  row->setContentsMargins(4, 2, 6, 2);
  row->setSpacing(1);
  // The window buttons and the fold arrow are direct children of the ribbon, placed by Relayout
  // rather than by a layout.
  FMinimizeButton = new TGlyphButton("RibbonMinimize", "Minimize", TGlyph::Minimise, *this, this);
  FCloseButton = new TGlyphButton("RibbonClose", "Close", TGlyph::Close, *this, this);
  FFoldButton =
      new TGlyphButton("RibbonFold", "Minimize the Ribbon (Ctrl+F1)", TGlyph::FoldUp, *this, this);
  connect(FMinimizeButton, &QToolButton::clicked, this, [this] { window()->showMinimized(); });
  connect(FCloseButton, &QToolButton::clicked, this, [this] { window()->close(); });
  connect(FFoldButton, &QToolButton::clicked, this, [this] { ToggleFolded(); });
  // Style sheets would cost a style-sheet engine at start-up; the tab is painted instead.
  FTab = new QLabel("Settings", this);
  FTab->setObjectName("RibbonTab1");
  FTab->setAlignment(Qt::AlignCenter);
  // The ribbon filters the tab's mouse events to fold, unfold or float the groups (see
  // eventFilter).
  FTab->installEventFilter(this);
  // Re-applies the default scheme by its own name, to set the tab's text colour and the quick
  // bar's palette.
  SetColorScheme(ColorScheme());
}

void TRibbon::AddColorScheme(const TSkin& Skin) {
  // A name already present is ignored, so the first skin under a name is the one kept.
  for (const auto& s : FSchemes) {
    if (s.first == Skin.Name()) return;
  }
  FSchemes.emplace_back(Skin.Name(), &Skin);
}

void TRibbon::SetColorScheme(const QString& Name) {
  // No match leaves the scheme unchanged and emits no signal.
  for (const auto& s : FSchemes) {
    if (s.first != Name) continue;
    FScheme = s.second;
    SetTextColour(*FTab, Colours().TabText);
    // The quick-access toolbar stands on the caption strip.
    QPalette quick = FQuickBar->palette();
    quick.setColor(QPalette::ButtonText, Colours().CaptionText);
    quick.setColor(QPalette::WindowText, Colours().CaptionText);
    FQuickBar->setPalette(quick);
    update();
    // Children must repaint too, since groups and glyph buttons take their colours from the ribbon
    // when they paint.
    for (QWidget* child : findChildren<QWidget*>()) child->update();
    emit ColorSchemeChanged();
    return;
  }
}

QToolButton* TRibbon::AddQuickButton(const QString& Name, QAction* Action, bool CaptionOnly) {
  auto* b = new QToolButton(FQuickBar);
  b->setObjectName(Name);
  b->setDefaultAction(Action);
  b->setAutoRaise(true);
  b->setFocusPolicy(Qt::ClickFocus);
  b->setToolButtonStyle(CaptionOnly ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
  b->setIconSize(QSize(16, 16));
  // The tooltip is the action's text without its mnemonic marks: "&Open" becomes "Open".
  b->setToolTip(QString(Action->text()).remove('&'));
  FQuickBar->layout()->addWidget(b);
  return b;
}

TRibbonGroup* TRibbon::AddGroup(const QString& Name, const QString& Caption) {
  auto* g = new TRibbonGroup(Name, Caption, this);
  // Matches ApplyHeight: a group added while folded stays hidden unless the groups float.
  g->setVisible(!FMinimized || FFloating);
  FGroups.push_back(g);
  return g;
}

void TRibbon::SetCaption(const QString& Text) {
  FCaption = Text;
  // Only the caption strip shows the caption, so only it is repainted.
  update(0, 0, width(), kCaptionHeight);
}

void TRibbon::Relayout() {
  // With no caption drawn, the minimise button goes to x = width() but is hidden anyway.
  const int buttons = FNonClientDrawing ? 2 * kCaptionButtonWidth : 0;
  FIcon->setVisible(FNonClientDrawing);
  FMinimizeButton->setVisible(FNonClientDrawing);
  FCloseButton->setVisible(FNonClientDrawing);
  int left = 0;
  if (FNonClientDrawing) {
    FIcon->setPixmap(window()->windowIcon().pixmap(16, 16));
    FIcon->setGeometry(6, (kCaptionHeight - 16) / 2, 16, 16);
    // Icon at x = 6, 16 pixels wide, plus a 2-pixel gap: the quick bar starts at 24.
    left = 24;
  }
  FQuickBar->adjustSize();
  FQuickBar->setGeometry(left, 0, FQuickBar->sizeHint().width(), kCaptionHeight);
  // With width 800, Minimise sits at x 740 and Close at 770, each 22 pixels high.
  FMinimizeButton->setGeometry(width() - buttons, 0, kCaptionButtonWidth, kCaptionHeight - 4);
  FCloseButton->setGeometry(width() - kCaptionButtonWidth, 0, kCaptionButtonWidth,
                            kCaptionHeight - 4);
  FTab->setGeometry(8, kCaptionHeight + 3, fontMetrics().horizontalAdvance("Settings") + 28,
                    kTabHeight - 2);
  FFoldButton->setGeometry(width() - 26, kCaptionHeight + 2, 22, kTabHeight - 4);
  int x = 4;
  for (TRibbonGroup* g : FGroups) {
    // Content width plus the group's 4 + 4 pixel side margins, or the caption's minimum if larger:
    // content 90 and minimum 70 give 98.
    const int w = std::max(g->Content()->sizeHint().width() + 8, g->minimumWidth());
    g->setGeometry(x, kPanelTop + 3, w, kRibbonHeight - kPanelTop - 7);
    // Groups follow one another with 3-pixel gaps.
    x += w + 3;
  }
}

int TRibbon::LayoutHeight() const {
  // Floating groups cover what lies below without changing the height the layout reserves.
  return FMinimized ? kPanelTop : kRibbonHeight;
}

void TRibbon::SetSupportNonClientDrawing(bool On) {
  // Returns early when nothing changes, so the window is not hidden and re-shown for nothing.
  if (On == FNonClientDrawing) return;
  FNonClientDrawing = On;
  ApplyWindowFrame();
  Relayout();
  update();
}

void TRibbon::ApplyWindowFrame() {
  QWidget* w = window();
  // A top-level ribbon has no outer window whose frame could change.
  if (w == this) return;
  const bool shown = w->isVisible();
  // The position is saved first, so the window re-shown after the flag change appears where it
  // was.
  const QPoint at = w->pos();
  w->setWindowFlag(Qt::FramelessWindowHint, FNonClientDrawing);
  if (shown) {  // a window whose flags change is hidden until shown again
    w->move(at);
    w->show();
  }
}

void TRibbon::SetMinimized(bool On) {
  // Any explicit fold or unfold ends floating and drops the application-wide filter.
  FFloating = false;
  qApp->removeEventFilter(this);
  if (On != FMinimized) {
    FMinimized = On;
    static_cast<TGlyphButton*>(FFoldButton)->SetGlyph(On ? TGlyph::FoldDown : TGlyph::FoldUp);
    FFoldButton->setToolTip(On ? "Expand the Ribbon (Ctrl+F1)" : "Minimize the Ribbon (Ctrl+F1)");
    // The signal fires only on a real change, but ApplyHeight always runs so floating groups are
    // hidden.
    emit LayoutHeightChanged();
  }
  ApplyHeight();
}

void TRibbon::ToggleFolded() {
  // Folded without room to unfold, the groups float instead. With RoomToUnfold unset, the ribbon
  // always unfolds.
  if (FMinimized && RoomToUnfold && !RoomToUnfold()) {
    SetFloating(!FFloating);
    return;
  }
  SetMinimized(!FMinimized);
}

void TRibbon::SetFloating(bool On) {
  FFloating = On;
  if (On) {
    // The application-wide filter sees presses in every widget, so a click anywhere else can end
    // floating. raise() puts the groups above sibling widgets.
    qApp->installEventFilter(this);
    raise();
  } else {
    qApp->removeEventFilter(this);
  }
  ApplyHeight();
}

void TRibbon::ApplyHeight() {
  // Unfolded or floating, the groups show at full height; otherwise only the 49-pixel tab rows
  // remain.
  const bool groups = !FMinimized || FFloating;
  setFixedHeight(groups ? kRibbonHeight : kPanelTop);
  for (TRibbonGroup* g : FGroups) g->setVisible(groups);
  update();
}

bool TRibbon::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FTab) {
    if (Event->type() == QEvent::MouseButtonDblClick) {
      ToggleFolded();
      return true;
    }
    if (Event->type() == QEvent::MouseButtonPress && FMinimized) {
      SetFloating(!FFloating);
      return true;
    }
    return false;
  }
  // While the groups float, a click anywhere outside the ribbon folds them again.
  if (FFloating && Event->type() == QEvent::MouseButtonPress) {
    const auto* m = static_cast<QMouseEvent*>(Event);
    // Presses on the ribbon or its children fall inside its rectangle and keep the groups
    // floating.
    const QPoint at = mapFromGlobal(m->globalPosition().toPoint());
    if (!rect().contains(at)) SetFloating(false);
  }
  return false;
}

void TRibbon::mousePressEvent(QMouseEvent* Event) {
  // A drag starts only from a left press on the caption strip, and only while the ribbon draws the
  // caption.
  if (!FNonClientDrawing || Event->button() != Qt::LeftButton ||
      Event->position().y() >= kCaptionHeight) {
    return;
  }
  FDrag.Press(*this, *Event);
}

void TRibbon::mouseMoveEvent(QMouseEvent* Event) {
  FDrag.Move(*this, *Event);
}

void TRibbon::paintEvent(QPaintEvent*) {
  const TSkinColours& c = Colours();
  QPainter p(this);
  QLinearGradient strip(0, 0, 0, kCaptionHeight);
  strip.setColorAt(0, c.CaptionTop);
  strip.setColorAt(1, c.CaptionBottom);
  p.fillRect(0, 0, width(), kCaptionHeight, strip);
  p.fillRect(0, kCaptionHeight, width(), kTabHeight, c.TabRow);
  // The panel is painted only when the ribbon is taller than its tab rows, that is, not folded or
  // floating.
  if (height() > kPanelTop) {
    QLinearGradient panel(0, kPanelTop, 0, height());
    panel.setColorAt(0, c.PanelTop);
    panel.setColorAt(1, c.PanelBottom);
    p.fillRect(0, kPanelTop, width(), height() - kPanelTop, panel);
  }
  p.setPen(c.Line);
  p.drawLine(0, kPanelTop, width(), kPanelTop);
  p.drawLine(0, height() - 1, width(), height() - 1);
  if (FNonClientDrawing) {
    p.setPen(c.CaptionText);
    QFont title = font();
    title.setPixelSize(12);
    p.setFont(title);
    p.drawText(QRect(0, 0, width(), kCaptionHeight), Qt::AlignCenter, FCaption);
    p.setFont(font());
  }
  p.setRenderHint(QPainter::Antialiasing);
  if (c.Festive) {
    // Snow falls over the caption strip, in a pattern that does not change between paints.
    p.setPen(Qt::NoPen);
    p.setBrush(c.Ornament);
    // Flakes keep clear of the title: its text width plus 60 pixels, centred.
    const int titleWidth = fontMetrics().horizontalAdvance(FCaption) + 60;
    for (int i = 0; i < 48; ++i) {
      // Fixed multipliers give the same places on every paint: for i = 1 at width 800, x = 210 and
      // y = 3 + 71 % 20 = 14.
      const int x = (i * 173 + 37) % std::max(width(), 1);
      const int y = 3 + (i * 71) % (kCaptionHeight - 6);
      // Also skips the left 170 pixels (icon and quick bar) and the right 70 (window buttons).
      if (std::abs(x - width() / 2) < titleWidth / 2 || x < 170 || x > width() - 70) continue;
      // Radii cycle 1, 1.5, 2 with i.
      const double r = 1.0 + (i % 3) * 0.5;
      p.drawEllipse(QPointF(x, y), r, r);
    }
  }
  // The selected tab opens into the panel.
  const QRectF tab = QRectF(FTab->geometry()).adjusted(0.5, 0.5, -0.5, 1);
  p.setPen(c.Line);
  p.setBrush(c.TabFace);
  // Drawn 4 pixels taller so the lower rounded corners fall below the panel's top line.
  p.drawRoundedRect(tab.adjusted(0, 0, 0, 4), 3, 3);
  if (height() > kPanelTop) {
    // Paints over the tab's bottom outline and the panel line, so the tab opens into the panel;
    // folded, there is no panel to open into.
    p.fillRect(tab.adjusted(1, tab.height() - 0.5, -1, 4), c.PanelTop);
  }
}

}  // namespace tw
