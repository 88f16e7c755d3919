// The victory dialog: the won level's congratulation, the next level's code, and what to do
// with the winning recording.
#pragma once

#include <QButtonGroup>
#include <QColor>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <string>

#include "ModalRunner.h"
#include "Skins.h"
#include "services/Dialogs.h"
#include "services/ExceptionHandler.h"
#include "services/HttpClient.h"
#include "services/Shell.h"
#include "settings/Globals.h"
#include "sharing/SharedPath.h"
#include "support/Component.h"

namespace tw {

inline constexpr const char* kVictoryCaption = "Victory Dialog";
inline constexpr const char* kWinnerSaveFilter = "tollywinder movements (*.wvr)|*.WVR";
inline constexpr const char* kLevelSaveFilter = "Level with its solution (*.txt)|*.TXT";
inline constexpr int kVictoryWidth = 435;
inline constexpr int kVictoryHeight = 362;
inline constexpr int kVictoryCaptionHeight = 24;

enum TWinnerAction { waShare = 0, waSave = 1, waNothing = 2 };

// The main window's look, copied to the dialog.
struct TVictoryLook {
  std::string ColorScheme = kDefaultSkin;
  bool NonClientDrawing = true;
  QColor PictureBackground;  // invalid: the dialog's own colour
};

struct TVictoryServices {
  std::string AppDir;  // where the award picture is
  TGlobals& Settings;
  IDialogs& Dialogs;
  IModalRunner& Modal;
  IExceptionHandler& ExceptionHandler;
  IHttpClient& Http;
  IShell& Shell;  // opens the level's page
};

class TVictoryCaption;

class T_frmVictory : public QDialog, public TComponent {
  Q_OBJECT
 public:
  // The owner, the caption, and the won level's result with its recording.
  T_frmVictory(QWidget* Owner, const TComponent* OwnerComponent, const std::string& Caption,
               TSharedPath Path, TVictoryServices Services);

  // Components, by their names.
  TVictoryCaption* Ribbon;
  QWidget* cxpanBase;
  QLabel* lblCon;
  QLabel* lblWon;
  QLabel* Label1;
  QLabel* lblResult;
  QLabel* Image;
  QLabel* lblpassword;
  QLabel* lblpass;
  QLabel* lblLast;
  QLabel* lblBest;  // the player's best of the level, when there is one
  QLabel* lblPage;  // a collection level's page at the service
  QGroupBox* cxRG;
  QButtonGroup* cxRGItems;
  QPushButton* cxOK;
  std::string LAF = kDefaultSkin;  // the skin of the controls

  // Handlers.
  void FormShow();
  void cxOKClick();

  // The pushes of the result, beside its moves.
  void ShowPushes(int Pushes);
  // Hints the player asked for on the level; none leaves the result as it was.
  void ShowHints(int Hints);
  // The result beat a best kept before it: "New best: 59 moves (was 73)".
  void ShowNewBest(const std::string& Text);
  // The next level's code; after the last level there is none and the dialog says so.
  void ShowCode(const std::string& Code);
  void ShowLastLevel();
  // A collection level: its number in the collection and its title, and no code.
  void ShowCollectionLevel(int Number, const std::string& Title);
  // The address of the level's page at the service (by the level's id there), as a link under
  // the title.
  void ShowLevelPage(const std::string& MapId);
  // "Save My Path On Disk" writes Text (the level with the path as its solution, in the
  // notation) instead of a recording.
  void SaveAsLevel(std::string Text) { FLevelText = std::move(Text); }
  // What became of a share made from the dialog, in words; empty when none was made or it was
  // still on its way when its window closed.
  const std::string& ShareOutcome() const { return FShareOutcome; }
  void ShowBest(const std::string& MovesText);
  void CopyLook(const TVictoryLook& Look);

  std::string LevelText() const { return FPath.LevelText(); }
  std::string MovesText() const { return FPath.MovesText(); }

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  void ShareMyPath();
  void TakeColours();
  void SaveMyPath();

  TSharedPath FPath;
  std::string FLevelText;
  std::string FShareOutcome;
  TVictoryServices FServices;
  const TSkin* FSkin = &TSkinLibrary::Instance().Default();
};

}  // namespace tw
