// Level collections in the game: opening one (a file, a drop, the clipboard, the command line),
// its window, playing its levels with everything the game offers, and the progress kept per
// level. The game's 21 levels are left as they are; a collection level is played until the
// player picks one of them again.
#pragma once

#include <QLineEdit>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "AudioFlow.h"
#include "CollectionWindow.h"
#include "HintFlow.h"
#include "StatusBar.h"
#include "VictoryDialog.h"
#include "WindowServices.h"
#include "collection/Collection.h"
#include "collection/CollectionProgress.h"
#include "game/Game.h"
#include "progress/Wins.h"
#include "settings/Globals.h"

namespace tw {

inline constexpr const char* kCollectionFilter = "Level collections|*.txt;*.sok;*.xsb|All files|*";

class TCollectionFlow {
 public:
  struct TParts {
    std::string AppDir;
    TGame& Game;
    TServices& Services;
    TGlobals& Settings;
    TAudioFlow& Audio;
    QWidget& Window;
    const TComponent& WindowComponent;
    TStatusBar& StatusBar;
    THintFlow& Hints;
    std::function<TVictoryLook()> Look;
    // Queues the level start (the level flow's), which plays the current collection level.
    std::function<void()> Start;
    // Keeps the win just made under a level's key; says which bests fell.
    std::function<TFallenBests(const std::string&)> KeepWin;
    const TWins& Wins;
    // Replays moves on the board (a solution to watch).
    std::function<void(std::vector<std::uint8_t>)> Watch;
    // Who shares a won level.
    const QLineEdit& Nick;
    const QLineEdit& Email;
  };
  explicit TCollectionFlow(TParts Parts);

  // A collection level is the one in play.
  bool Active() const { return FIndex >= 0; }
  const TCollection& Collection() const { return FCollection; }
  int Index() const { return FIndex; }
  const TCollectionProgress& Progress() const { return FProgress; }

  // Reads a collection and shows its window; a text with no playable level is said, and what
  // was open stays open.
  void OpenFile(const std::string& Path);
  // Path: the file the text came from, if any.
  void OpenText(std::string_view Text, const QString& Source, std::string Path = {});
  // The window of the open collection again (nothing when none is open).
  void ShowWindow();
  // The file the open collection came from; empty for the clipboard or the editor.
  const std::string& Path() const { return FPath; }
  // The level editor's level played as a collection of one (Watch: a solution replayed on it);
  // after a win, the level starts again and Back is called (the editor comes back).
  void PlayTest(TCollectionLevel Level, std::vector<std::uint8_t> Watch,
                std::function<void()> Back);
  bool Testing() const { return bool(FBack); }
  // Starts level Index of the open collection where play stood, or from its start with Watch
  // (a solution's moves) replayed on it.
  void Play(int Index, std::vector<std::uint8_t> Watch = {});

  // The level start for a collection level: music, board, and where play last stood.
  void StartCurrent();
  // The current level was completed (Real: by a push, not the completion key).
  void Won(bool Real);
  // One of the game's own levels is chosen: where play stood is kept, the collection waits.
  void Leave();
  // Where play stands is written to the progress file (the window is closing).
  void KeepPosition();
  // The saved position of the level in play (kept in the progress file), or none.
  const std::vector<std::uint8_t>* SavedPosition() const;
  void SavePosition(std::vector<std::uint8_t> Keys);
  // The level as it stands, in the notation, for the clipboard.
  std::string LevelText() const;
  // The file dialog, then the file chosen.
  void OpenFromDialog();
  // Levels from the clipboard; the level in play to the clipboard.
  void PasteLevels();
  void CopyLevel() const;

 private:
  void ReadProgress();
  void WriteProgress();
  void ShowVictory(const TFallenBests& Fallen);

  TParts F;
  TCollection FCollection;
  QString FSource;
  int FIndex = -1;
  bool FResume = false;  // the next start of the level goes back to where play stood (not F5)
  std::vector<std::uint8_t> FWatch;  // moves the next start of the level replays
  std::string FPath;
  std::function<void()> FBack;  // the editor's, while its level is played
  TCollectionProgress FProgress;
  bool FProgressRead = false;
  std::string FLastFolder;            // where the file dialog chose a collection last
  std::optional<TLevelTiles> FTiles;  // the levels' pictures' tiles, read when first needed
};

}  // namespace tw
