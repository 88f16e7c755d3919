// The ribbon across the top of the main window: a caption strip with the window's icon, the
// quick-access toolbar, the title and the window buttons; one tab; and the tab's groups with
// large buttons and captions underneath. It paints in a named colour scheme, can draw the
// window's caption itself (the window then has no system frame), and folds to its tab row.
#pragma once

#include <QLabel>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

#include "CaptionDrag.h"
#include "Skins.h"
#include "board/Types.h"

namespace tw {

inline constexpr int kRibbonHeight = kPlayfieldTop;  // the playfield starts under the ribbon

class TRibbon;

class TRibbonGroup : public QWidget {
  Q_OBJECT
 public:
  TRibbonGroup(const QString& Name, const QString& Caption, TRibbon* Parent);
  const QString& Caption() const { return FCaption; }
  // The area above the caption where the group's items go.
  QWidget* Content() const { return FContent; }
  QToolButton* AddLargeButton(const QString& Name, const QString& Caption, const QIcon& Icon);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  TRibbon& FRibbon;
  QString FCaption;
  QWidget* FContent;
};

class TRibbon : public QWidget {
  Q_OBJECT
 public:
  explicit TRibbon(QWidget* Parent);

  // The quick-access toolbar "RibbonBar".
  QToolButton* AddQuickButton(const QString& Name, QAction* Action, bool CaptionOnly = false);
  // Groups of the tab "Settings", left to right in the order added.
  TRibbonGroup* AddGroup(const QString& Name, const QString& Caption);
  const std::vector<TRibbonGroup*>& Groups() const { return FGroups; }
  void SetCaption(const QString& Text);
  const QString& Caption() const { return FCaption; }
  // Places the toolbar, the tab and the groups; call after the groups were filled.
  void Relayout();

  // Colour schemes by name: the ribbon's own "Blue", "Black" and "Silver", and what is added.
  // Adding a name the ribbon already has keeps the scheme it has.
  void AddColorScheme(const TSkin& Skin);
  // An unknown name leaves the scheme in use.
  void SetColorScheme(const QString& Name);
  QString ColorScheme() const { return FScheme->Name(); }
  const TSkin& Scheme() const { return *FScheme; }
  const TSkinColours& Colours() const { return FScheme->Colours(); }

  // On: the ribbon draws the window's caption and frame, and the window has no system frame.
  void SetSupportNonClientDrawing(bool On);
  bool SupportNonClientDrawing() const { return FNonClientDrawing; }

  // Folded, only the caption strip and the tab row take room; a click on the tab shows the
  // groups over what lies below until the next click elsewhere.
  void SetMinimized(bool On);
  bool Minimized() const { return FMinimized; }
  // Ctrl+F1, the fold arrow, a double click on the tab: folds, or unfolds when there is room
  // for it (RoomToUnfold) and otherwise shows the groups over what lies below.
  void ToggleFolded();
  std::function<bool()> RoomToUnfold;
  // Folded, with the groups shown over what lies below.
  bool GroupsFloating() const { return FFloating; }
  void HideFloatingGroups() {
    if (FFloating) SetFloating(false);
  }
  // The height the ribbon takes in the window's layout.
  int LayoutHeight() const;

  static constexpr int kCaptionHeight = 26;
  static constexpr int kTabHeight = 23;

 signals:
  void LayoutHeightChanged();
  void ColorSchemeChanged();

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override { Relayout(); }
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent*) override { FDrag.Release(); }
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void SetFloating(bool On);
  void ApplyHeight();
  void ApplyWindowFrame();

  QLabel* FIcon;
  QWidget* FQuickBar;
  QLabel* FTab;
  QToolButton* FMinimizeButton;
  QToolButton* FCloseButton;
  QToolButton* FFoldButton;
  QString FCaption;
  std::vector<TRibbonGroup*> FGroups;
  std::vector<std::pair<QString, const TSkin*>> FSchemes;
  const TSkin* FScheme;
  bool FNonClientDrawing = true;
  bool FMinimized = false;
  bool FFloating = false;
  TCaptionDrag FDrag;
};

}  // namespace tw
