/*
 * Keeps the application's palette in step with the ribbon's colour scheme, and applies skins by
 * name and remembers them in the settings. It also reads a colour from the active skin's tab image
 * for the victory picture and builds the local help page address, with a section for some error
 * contexts. TAppearance holds only references to parts it does not own, so those parts must
 * outlive it.
 */
#include "Appearance.h"

#include <QApplication>
#include <QDir>

#include "progress/RecordingFile.h"

namespace tw {

QUrl HelpPageUrl(const std::string& AppDir, int HelpContext) {
  QUrl url = QUrl::fromLocalFile(QDir::cleanPath(QString::fromLocal8Bit(AppDir + "/" + kHelpPage)));
  switch (HelpContext) {
    case 11000:  // the result could not be sent
    case 12000:  // the recording could not be sent
      url.setFragment("sharing-troubleshooting");
      break;
    case kRecordingReadError:
    case kRecordingWriteError:
      url.setFragment("recordings");
      break;
    default:
      break;
  }
  return url;
}

TAppearance::TAppearance(TParts Parts) : F(Parts) {
  for (const TSkin& skin : TSkinLibrary::Instance().Skins()) F.Ribbon.AddColorScheme(skin);
  // Connected before the first TakePalette, so every later scheme change, ApplySkin's included,
  // recolours the controls.
  QObject::connect(&F.Ribbon, &TRibbon::ColorSchemeChanged, &F.Ribbon, [this] { TakePalette(); });
  TakePalette();
}

void TAppearance::TakePalette() {
  QApplication::setPalette(F.Ribbon.Scheme().Palette());
}

void TAppearance::Restore() {
  const std::string& remembered = F.Settings.SkinName;
  // Comparing first avoids applying and saving again the skin already in use.
  if (F.Ribbon.ColorScheme().toStdString() != remembered) ApplySkin(remembered);
}

void TAppearance::ApplySkin(const std::string& Name) {
  F.Ribbon.SetColorScheme(QString::fromStdString(Name));
  F.StatusBar.update();
  F.Settings.Set("SkinName", Name);
}

QColor TAppearance::SkinTabColor() const {
  const TSkin* skin = TSkinLibrary::Instance().Find(F.Ribbon.ColorScheme());
  if (!skin) return {};
  const QImage* pane = skin->Element("PageControl", "TabPane");
  // pixelColor(10, 10) needs both sides to be at least 11 pixels; a missing or smaller image gives
  // an invalid QColor.
  if (!pane || pane->width() < 11 || pane->height() < 11) return {};
  return pane->pixelColor(10, 10);
}

void TAppearance::ToggleNonClientDrawing() {
  F.Ribbon.SetSupportNonClientDrawing(!F.Ribbon.SupportNonClientDrawing());
}

void TAppearance::OpenHelp(int HelpContext) {
  // No browser, no desktop: the player simply sees nothing open.
  F.Services.Shell.OpenUrl(HelpPageUrl(F.AppDir, HelpContext).toString().toStdString());
}

TVictoryLook TAppearance::Look() const {
  return {F.Ribbon.ColorScheme().toStdString(), F.Ribbon.SupportNonClientDrawing(), SkinTabColor()};
}

}  // namespace tw
