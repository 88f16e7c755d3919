// The skins: named tables of colours that the ribbon, the status bar, the controls and the
// dialogs paint with, and the element images that a skin carries (its tab pane).
#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QString>
#include <QWidget>
#include <map>
#include <vector>

namespace tw {

struct TSkinColours {
  QColor CaptionTop, CaptionBottom, CaptionText;  // the window's caption strip
  QColor TabRow, TabFace, TabText;                // the tab row and the selected tab
  QColor PanelTop, PanelBottom;                   // the ribbon under the tab
  QColor GroupTop, GroupBottom;                   // a group's body
  QColor GroupBandTop, GroupBandBottom;           // a group's caption band
  QColor Line;                                    // frames and separators
  QColor StatusTop, StatusBottom;                 // the status bar
  QColor Link;                                    // the status bar's link
  QColor Text;                                    // labels on any of the surfaces above
  QColor Base, BaseText;                          // edits, lists, menus
  QColor Button, ButtonText;
  QColor Highlight, HighlightText;
  QColor DialogTop, DialogBottom, Heading;  // dialog pages and their headings
  QColor Ornament;                          // decoration drawn over the caption strip
  bool Festive = false;                     // snow over the caption strip
};

class TSkin {
 public:
  TSkin(const QString& Name, const TSkinColours& Colours);
  const QString& Name() const { return FName; }
  const TSkinColours& Colours() const { return FColours; }
  // An element image of the skin by group and element ("PageControl", "TabPane"); null when
  // the skin has no such element.
  const QImage* Element(const QString& Group, const QString& Element) const;
  // The palette the controls take from this skin.
  QPalette Palette() const;

 private:
  friend class TSkinLibrary;
  QString FName;
  TSkinColours FColours;
  std::map<QString, QImage> FElements;  // "Group/Element"
};

// The registered skins ("look-and-feel painters") by name.
class TSkinLibrary {
 public:
  static const TSkinLibrary& Instance();
  const TSkin* Find(const QString& Name) const;
  const std::vector<TSkin>& Skins() const { return FSkins; }
  // The skin shown when a name is found nowhere: the design-time "Blue".
  const TSkin& Default() const;

 private:
  TSkinLibrary();
  std::vector<TSkin> FSkins;
};

// A skin the Appearance group offers: its button, and the skin a click on it applies (whose
// name is also its icon's).
struct TSkinChoice {
  QString Button, Caption, Hint, Scheme;
  QColor Icon;  // the colour its icon is drawn in
};
// In the order the buttons stand.
const std::vector<TSkinChoice>& SkinChoices();

// A widget's text colour (its WindowText), the rest of its palette kept.
void SetTextColour(QWidget& W, const QColor& C);

// The contrast ratio of two colours (1 to 21), as legibility guidelines measure it.
double ContrastRatio(const QColor& A, const QColor& B);

}  // namespace tw
