/*
 * Turns each row of kRecipes into a full skin: Expand derives every surface colour from the row's
 * few key colours by mixing them toward white or toward the frame colour, and TabPaneImage draws
 * the one element image each skin carries. TSkinLibrary builds all skins once, on the first call
 * to Instance, and keeps them sorted by name. SkinChoices builds the Appearance buttons once, in
 * row order, from the rows that name a button. TSkin::Palette maps a skin's colours onto the Qt
 * roles the controls read, and Luminance and ContrastRatio use the usual sRGB relative-luminance
 * formula.
 */
#include "Skins.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "settings/Globals.h"

namespace tw {
namespace {

// A skin in a few key colours; the rest of its table follows from them. A skin offered in the
// Appearance group also names its button there: the buttons, their hints and icons, and what a
// click applies are all made from these rows.
struct TRecipe {
  // Find matches this name exactly, case included, while the library's sort compares it without
  // case.
  const char* Name;
  QRgb Caption, CaptionText;  // caption strip, its title
  QRgb Panel, Text, Line;     // ribbon and dialog surfaces, their text, frames
  QRgb Base;                  // edits, lists and menus
  // Accent becomes the highlight colour, and TabPane is used only for the tab pane image, which is
  // framed in Line.
  QRgb Accent, Heading, Link, TabPane, Ornament;
  // Copied unchanged into the expanded colours.
  bool Festive;
  const char* Button;  // the button's name; null when the skin has none
  const char* ButtonCaption;
  const char* Hint;
  QRgb Icon;  // the colour its button's icon is drawn in
};

// The buttons stand in the order of these rows.
// clang-format off
const TRecipe kRecipes[] = {
  {"Blue",             0xc7daf3, 0x15428b, 0xd6e4f6, 0x15346e, 0x8db2e3, 0xffffff,
                       0xffce6e, 0x000080, 0x0030c0, 0xc8daf2, 0xffffff, false,
                       "dxBlue", "&Blue", "Blue", 0x4a7ece},
  {"Black",            0x3c3c40, 0xf0f0f0, 0x4a4a50, 0xf2f2f2, 0x1e1e20, 0x2d2d30,
                       0xffaa3c, 0xffc85a, 0xa8d4ff, 0x46464b, 0x8c8c96, false,
                       "dxBlack", "Bl&ack", "Black", 0x3c3c42},
  {"Silver",           0xc8ccd4, 0x1e222c, 0xdee1e6, 0x1c1e28, 0x969ba5, 0xffffff,
                       0x6e788c, 0x323750, 0x1432a0, 0xbec3cd, 0xffffff, false,
                       "dxSilver", "&Silver", "Silver", 0xb0b6c0},
  {"Caramel",          0xd6ba96, 0x46280f, 0xecdcc4, 0x42260e, 0xb0885c, 0xfffaf2,
                       0xc47832, 0x78320a, 0x1e3caa, 0xdec4a0, 0xfff4e0, false,
                       "dxCaramel", "&Caramel", "Caramel", 0xc48e54},
  {"Lilian",           0xd8c8e8, 0x461e64, 0xeee4f6, 0x3c1955, 0xaa8cc8, 0xfdfaff,
                       0x9664be, 0x6e288c, 0x3c28be, 0xd6c4e8, 0xffffff, false,
                       "dxLilian", "&Lilian", "Lilian", 0xaa80c4},
  {"Xmas2008Blue",     0xa81e28, 0xffffff, 0xe2f0fa, 0x142850, 0x287846, 0xffffff,
                       0xc81e28, 0xa0141e, 0x143caa, 0xb4202e, 0xffffff, true,
                       "dxXmas", "&Xmas", "Xmas", 0x28966e},
  {"iMaginary",        0xeceef5, 0x28285a, 0xf5f6fa, 0x1e1e3c, 0xaaafc8, 0xffffff,
                       0x7882dc, 0x3c288c, 0x283cc8, 0xe1e4f2, 0xffffff, false,
                       nullptr, nullptr, nullptr, 0},
  {"MoneyTwins",       0xc4decc, 0x144628, 0xe2f0e6, 0x123c22, 0x82b491, 0xffffff,
                       0x3c965a, 0x0a5a32, 0x1446aa, 0xbadac4, 0xffffff, false,
                       nullptr, nullptr, nullptr, 0},
  {"Office2007Black",  0x535353, 0xebebeb, 0xd8dade, 0x1e1e1e, 0x8c8e94, 0xffffff,
                       0xffbe50, 0x6e2800, 0x003cb4, 0xc4c6cc, 0xbfbfbf, false,
                       nullptr, nullptr, nullptr, 0},
  {"Office2007Blue",   0xa9c8f0, 0x0f3c82, 0xbfd7f5, 0x0f2d5f, 0x6e9bd7, 0xffffff,
                       0xffb43c, 0x002070, 0x0028a0, 0xaecbf0, 0xffffff, false,
                       nullptr, nullptr, nullptr, 0},
  {"Office2007Silver", 0xe6e8ec, 0x323746, 0xeceef2, 0x282c38, 0xa0a5af, 0xffffff,
                       0xffc85a, 0x3c466e, 0x143caa, 0xdadde4, 0xffffff, false,
                       nullptr, nullptr, nullptr, 0},
};
// clang-format on

QColor Mix(const QColor& A, const QColor& B, double T) {
  // Blends each channel linearly and rounds it, so T = 0 gives A and T = 1 gives B. With a = 100,
  // b = 255 and T = 0.35, the channel is 100 + 155 × 0.35 = 154.25, rounded to 154. Alpha is not
  // blended, so the result is opaque.
  auto m = [T](int a, int b) { return int(std::lround(a + (b - a) * T)); };
  return QColor(m(A.red(), B.red()), m(A.green(), B.green()), m(A.blue(), B.blue()));
}

// Gives relative luminance from 0 for black to 1 for white. Each 0–255 channel is linearised, by a
// straight division below 0.03928 and a 2.4 power curve above it, and the three are then weighted,
// with green weighted most.
double Luminance(const QColor& C) {
  auto lin = [](int v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(C.red()) + 0.7152 * lin(C.green()) + 0.0722 * lin(C.blue());
}

TSkinColours Expand(const TRecipe& R) {
  const QColor white(Qt::white), black(Qt::black);
  const QColor caption(R.Caption), panel(R.Panel), line(R.Line), text(R.Text);
  // A panel below 0.2 luminance counts as dark. Dark skins move only a few per cent toward white
  // for their raised surfaces, and light skins move much further.
  const bool dark = Luminance(panel) < 0.2;
  const double lift = dark ? 0.06 : 0.45;  // how much lighter the raised surfaces are
  TSkinColours c;
  // The caption uses its own darkness test, not the panel's: it moves 8 per cent toward white when
  // dark and 35 per cent when light.
  c.CaptionTop = Mix(caption, white, Luminance(caption) < 0.2 ? 0.08 : 0.35);
  c.CaptionBottom = caption;
  c.CaptionText = QColor(R.CaptionText);
  c.TabRow = Mix(caption, line, 0.25);
  c.TabFace = Mix(panel, white, lift);
  c.TabText = text;
  c.PanelTop = Mix(panel, white, dark ? 0.05 : 0.35);
  c.PanelBottom = panel;
  c.GroupTop = Mix(panel, white, dark ? 0.08 : 0.6);
  c.GroupBottom = Mix(panel, white, dark ? 0.02 : 0.15);
  c.GroupBandTop = Mix(panel, line, 0.25);
  c.GroupBandBottom = Mix(panel, line, 0.4);
  c.Line = line;
  c.StatusTop = Mix(panel, white, dark ? 0.04 : 0.3);
  c.StatusBottom = Mix(panel, line, 0.35);
  c.Link = QColor(R.Link);
  c.Text = text;
  c.Base = QColor(R.Base);
  c.BaseText = text;
  c.Button = Mix(panel, white, lift);
  c.ButtonText = text;
  c.Highlight = QColor(R.Accent);
  // Picks white or black, whichever contrasts more with the accent, and white wins ties. Against
  // white the ratio is 1.05 / (L + 0.05) and against black it is (L + 0.05) / 0.05, so an accent
  // with luminance L above about 0.18 gets black text.
  c.HighlightText =
      ContrastRatio(c.Highlight, white) >= ContrastRatio(c.Highlight, black) ? white : black;
  c.DialogTop = Mix(panel, white, dark ? 0.06 : 0.7);
  c.DialogBottom = panel;
  c.Heading = QColor(R.Heading);
  c.Ornament = QColor(R.Ornament);
  c.Festive = R.Festive;
  return c;
}

// The tab pane's image: a soft gradient in the skin's tab colour inside a one-pixel frame.
QImage TabPaneImage(const QColor& Face, const QColor& Line) {
  // A 32×32 tile. The frame's rect is one pixel smaller because a one-pixel pen outlines a rect
  // one pixel wider and taller than its size; drawing the full rect would lose the right and
  // bottom edges.
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  QLinearGradient g(0, 0, 0, image.height());
  g.setColorAt(0, Mix(Face, Qt::white, 0.25));
  g.setColorAt(1, Face);
  p.fillRect(image.rect(), g);
  p.setPen(Line);
  p.drawRect(image.rect().adjusted(0, 0, -1, -1));
  return image;
}

}  // namespace

void SetTextColour(QWidget& W, const QColor& C) {
  QPalette p = W.palette();
  p.setColor(QPalette::WindowText, C);
  W.setPalette(p);
}

// The result is always at least 1 and does not depend on argument order, because the lighter
// luminance goes on top. White against black gives (1 + 0.05) / (0 + 0.05) = 21.
double ContrastRatio(const QColor& A, const QColor& B) {
  const double a = Luminance(A), b = Luminance(B);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

TSkin::TSkin(const QString& Name, const TSkinColours& Colours) : FName(Name), FColours(Colours) {}

const QImage* TSkin::Element(const QString& Group, const QString& Element) const {
  // Keys are joined as "Group/Element", so Element("PageControl", "TabPane") looks up
  // "PageControl/TabPane". The returned pointer refers into this skin's own map.
  const auto it = FElements.find(Group + "/" + Element);
  return it == FElements.end() ? nullptr : &it->second;
}

QPalette TSkin::Palette() const {
  const TSkinColours& c = FColours;
  QPalette p;
  // All three colour groups get the same roles, so an inactive window looks like an active one.
  // The disabled text roles are overridden afterwards.
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(g, QPalette::Window, c.DialogBottom);
    p.setColor(g, QPalette::WindowText, c.Text);
    p.setColor(g, QPalette::Base, c.Base);
    // Set halfway between the edit background and the dialog background.
    p.setColor(g, QPalette::AlternateBase, Mix(c.Base, c.DialogBottom, 0.5));
    p.setColor(g, QPalette::Text, c.BaseText);
    p.setColor(g, QPalette::Button, c.Button);
    p.setColor(g, QPalette::ButtonText, c.ButtonText);
    p.setColor(g, QPalette::BrightText, c.HighlightText);
    p.setColor(g, QPalette::Highlight, c.Highlight);
    p.setColor(g, QPalette::HighlightedText, c.HighlightText);
    p.setColor(g, QPalette::Link, c.Link);
    p.setColor(g, QPalette::LinkVisited, c.Link);
    p.setColor(g, QPalette::ToolTipBase, c.Base);
    p.setColor(g, QPalette::ToolTipText, c.BaseText);
    p.setColor(g, QPalette::PlaceholderText, Mix(c.BaseText, c.Base, 0.4));
    p.setColor(g, QPalette::Light, Mix(c.Button, Qt::white, 0.6));
    p.setColor(g, QPalette::Midlight, Mix(c.Button, Qt::white, 0.3));
    p.setColor(g, QPalette::Mid, Mix(c.Button, c.Line, 0.5));
    p.setColor(g, QPalette::Dark, c.Line);
    p.setColor(g, QPalette::Shadow, Mix(c.Line, Qt::black, 0.5));
  }
  // Must run after the loop, which also wrote the Disabled group. Each disabled text role becomes
  // halfway between its active colour and the dialog background.
  for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Disabled, r, Mix(p.color(QPalette::Active, r), c.DialogBottom, 0.5));
  }
  return p;
}

TSkinLibrary::TSkinLibrary() {
  for (const TRecipe& r : kRecipes) {
    TSkin skin(r.Name, Expand(r));
    // Each skin gets exactly this one element image, built from the row's TabPane and Line colours
    // rather than from the expanded table.
    skin.FElements["PageControl/TabPane"] = TabPaneImage(QColor(r.TabPane), QColor(r.Line));
    FSkins.push_back(std::move(skin));
  }
  // Listed by name, as the painters are registered.
  std::sort(FSkins.begin(), FSkins.end(), [](const TSkin& A, const TSkin& B) {
    return A.Name().compare(B.Name(), Qt::CaseInsensitive) < 0;
  });
}

const std::vector<TSkinChoice>& SkinChoices() {
  // Built on the first call and kept. Rows with a null Button are skipped, so the choices follow
  // the row order of only the skins that have a button.
  static const std::vector<TSkinChoice> kChoices = [] {
    std::vector<TSkinChoice> choices;
    for (const TRecipe& r : kRecipes) {
      if (r.Button) choices.push_back({r.Button, r.ButtonCaption, r.Hint, r.Name, QColor(r.Icon)});
    }
    return choices;
  }();
  return kChoices;
}

const TSkinLibrary& TSkinLibrary::Instance() {
  // Constructed on the first call; a local static is initialised only once, even when first calls
  // happen at the same time.
  static const TSkinLibrary kLibrary;
  return kLibrary;
}

const TSkin* TSkinLibrary::Find(const QString& Name) const {
  for (const TSkin& s : FSkins) {
    // An exact, case-sensitive comparison, unlike the sort; returns null when no skin has the
    // name.
    if (s.Name() == Name) return &s;
  }
  return nullptr;
}

const TSkin& TSkinLibrary::Default() const {
  // Relies on kDefaultSkin naming one of the rows exactly, because the pointer Find returns is
  // dereferenced directly.
  return *Find(kDefaultSkin);
}

}  // namespace tw
