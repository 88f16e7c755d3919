// The level flow of the main window: the level start, the levels menu with its codes, and
// what follows a won level. The level progress it shows lives in the core.
#pragma once

#include <QAction>
#include <QLineEdit>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "AudioFlow.h"
#include "CollectionFlow.h"
#include "EditorFlow.h"
#include "HintFlow.h"
#include "IntroLabel.h"
#include "SerialStep.h"
#include "StatusBar.h"
#include "VictoryDialog.h"
#include "WindowServices.h"
#include "board/Paths.h"
#include "game/DataFiles.h"
#include "game/Game.h"
#include "progress/Bests.h"
#include "progress/LevelProgress.h"
#include "progress/Wins.h"
#include "settings/Globals.h"

namespace tw {

class TLevelFlow {
 public:
  struct TParts {
    std::string AppDir;
    TGame& Game;
    TServices& Services;
    TGlobals& Settings;
    TAudioFlow& Audio;
    QWidget& Window;  // the victory dialog's owner
    QWidget& Board;   // the playfield, which shows the hint
    const TComponent& WindowComponent;
    TStatusBar& StatusBar;
    TIntroLabel& Intro;
    QLineEdit& Nick;
    QLineEdit& Email;
    // Queues a level start for after the current event (the window's guarded handler).
    std::function<void()> PostStart;
    // The main window's look, which the victory dialog copies.
    std::function<TVictoryLook()> Look;
    // Replays moves on the board as an opened recording is replayed.
    std::function<void(std::vector<std::uint8_t>)> Watch;
  };
  explicit TLevelFlow(TParts Parts);

  const TLevelProgress& Progress() const { return FProgress; }
  const TBests& Bests() const { return FBests; }
  const TWins& Wins() const { return FWins; }
  int Level() const { return FProgress.Current(); }
  void SetLevel(int Level) { FProgress.SetCurrent(Level); }
  const std::vector<QAction*>& Items() const { return FItems; }
  QAction* Item(int Level) const { return FItems.at(std::size_t(Level - 1)); }

  // The 21 checkable items of the levels menu, level 1 checked and unlocked.
  void CreateLevelItems(QObject* Owner);
  // A level item was chosen: ask for the code of a locked level, then start it.
  void ChangeLevel(QAction* Sender);
  // The level start: music of the level, board, recording and counter anew, input released.
  // Asked for while a start runs, it is queued and runs once that start has finished.
  void Start();
  // A key for the board; a win continues with the completion.
  // A key that continues a gesture is undone and redone with the steps before it.
  void KeyDown(std::uint16_t Key, bool ContinuesGesture = false);
  void Undo();
  void Redo();
  // The moves played so far to the clipboard, in the notation.
  void CopyMoves();
  // The position as it stands is saved for the level (a collection level's in its progress
  // file); going back to it is one step, which undo takes back.
  void SavePosition();
  void BackToSavedPosition();
  // Ctrl+V: moves from the clipboard are played from where the play stands, up to the first
  // that cannot be made; any other text is read as levels.
  void Paste();
  THintFlow& Hints() { return FHints; }
  TCollectionFlow& Collections() { return FCollections; }
  TEditorFlow& Editor() { return FEditor; }
  // Ctrl+E: the level editor.
  void OpenEditor();
  const THintFlow& Hints() const { return FHints; }
  // Playing with the mouse: a click walks to a cell or pushes a box next to the player; a box
  // dropped on a cell goes there. The steps are shown one by one; any key or click stops them.
  void ClickCell(int X, int Y);
  void DropBox(TCellPos From, TCellPos To);
  bool CanDrop(TCellPos From, TCellPos To) const;
  void StopWalk();
  bool Walking() const { return !FWalk.empty(); }
  // What follows a won level: music off, the finish sound, the victory dialog with the next
  // level's code (unlocked), the winner action, then the next level; after the last level the
  // game-won ending and level 1. NewBest: the win beat the best kept before it.
  void Completed(const TFallenBests& Fallen = {});
  // The best of a level as the levels menu shows it beside its item; empty when it has none.
  QString MenuBest(int Level) const;
  // The level-finished sound, read once at window creation; a missing file leaves it empty.
  void LoadFinishSound() { LoadFinishSound(data::kLevelFinishedSound); }

 private:
  bool MouseMayPlay() const;
  void Walk(std::vector<std::uint8_t> Keys);
  void WalkStep();
  // A real win (not the completion key, not a replay) is kept, and may be a best when no hint
  // was played; says which bests fell.
  TFallenBests RecordWin();
  // The win that play has just made, kept in the wins file under Key.
  TFallenBests KeepWin(const std::string& Key);
  // The item's lock mark, as the progress has it.
  void ShowItemState(int Level);

  void ShowVictory(int Won, const TFallenBests& Fallen);
  void GameWon();
  void LoadFinishSound(const char* File);

  void StartNow();

  TParts F;
  TSerialStep FStart;  // a start asked for during a start waits for it
  TLevelProgress FProgress;
  std::vector<QAction*> FItems;
  TBests FBests;
  TWins FWins;
  std::map<int, std::vector<std::uint8_t>> FSaved;  // the game's levels' saved positions (a run)
  std::vector<std::uint8_t> FWalk;                  // the keys still to press, the next one last
  bool FWalkBegun = false;  // a step of the walk was made: the next one joins it
  QTimer FWalkTimer;
  std::vector<std::uint8_t> FFinishSound;
  THintFlow FHints;
  TCollectionFlow FCollections;
  TEditorFlow FEditor;
};

}  // namespace tw
