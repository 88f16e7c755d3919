// The window's look: the skin applied to the ribbon and the controls and remembered in the
// settings, the ribbon-drawn frame, the help page, and the colour the victory picture takes.
#pragma once

#include <QColor>
#include <QUrl>
#include <string>

#include "Ribbon.h"
#include "StatusBar.h"
#include "VictoryDialog.h"
#include "WindowServices.h"
#include "settings/Globals.h"

namespace tw {

inline constexpr const char* kHelpPage = "help/index.html";
inline constexpr const char* kHelpLinkCaption = "Tollywinder help: how to play";
inline constexpr const char* kHelpLinkHint = "Opens the Tollywinder help page in your browser";

// The help page's address, at the section that explains a help context (the page's top when
// no section does).
QUrl HelpPageUrl(const std::string& AppDir, int HelpContext = 0);

// Where a window of a size goes: centred in the available area, its top-left corner never
// outside it.
QPoint WindowPlace(const QRect& Available, const QSize& Size);

class TAppearance {
 public:
  struct TParts {
    const std::string& AppDir;
    TServices& Services;
    TGlobals& Settings;
    TRibbon& Ribbon;
    TStatusBar& StatusBar;
  };
  // Offers every skin to the ribbon as a colour scheme and gives the controls its colours.
  explicit TAppearance(TParts Parts);

  // At window creation: the remembered skin, when it is not the one in use.
  void Restore();
  void ApplySkin(const std::string& Name);
  // The colour of the active skin's tab pane at (10, 10); invalid when the scheme is no skin
  // or its image is too small.
  QColor SkinTabColor() const;
  void ToggleNonClientDrawing();
  void OpenHelp(int HelpContext = 0);
  TVictoryLook Look() const;

 private:
  void TakePalette();

  TParts F;
};

}  // namespace tw
