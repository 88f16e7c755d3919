// The level flow of the main window: the level start, the levels menu with its codes, and
// what follows a won level. The level progress it shows lives in the core.
#pragma once

#include <QAction>
#include <QObject>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Game.h"
#include "IntroLabel.h"
#include "LevelProgress.h"
#include "StatusBar.h"
#include "WindowServices.h"

namespace tw {

// A level item's Tag: 1 once its level is unlocked (the menu's mirror of the progress).
int LevelItemTag(const QAction* Item);

class TLevelFlow {
 public:
  // PostStart queues a level start for after the current event (the window's guarded
  // handler, run from the event loop).
  TLevelFlow(std::string AppDir, TGame& Game, TServices& Services, TStatusBar& StatusBar,
             TIntroLabel& Intro, std::function<void()> PostStart);

  const TLevelProgress& Progress() const { return FProgress; }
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
  void KeyDown(std::uint16_t& Key);
  // What follows a won level: the next level unlocked and started (level 1 after the last).
  void Completed();
  // The level-finished sound, read once at window creation; a missing file leaves it empty.
  void LoadFinishSound();
  const std::vector<std::uint8_t>& FinishSound() const { return FFinishSound; }

 private:
  void Unlock(int Level);

  std::function<void()> FPostStart;
  bool FStarting = false;
  bool FStartPending = false;

  std::string FAppDir;
  TGame& FGame;
  TServices& FServices;
  TStatusBar& FStatusBar;
  TIntroLabel& FIntro;
  TLevelProgress FProgress;
  std::vector<QAction*> FItems;
  std::vector<std::uint8_t> FFinishSound;
};

}  // namespace tw
