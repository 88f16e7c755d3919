// The main window's own behaviour, apart from the game: asking before it closes, what Esc
// closes before it minimises, the pause while minimised, giving the keyboard back to the
// board after a control was used, and where the window first stands.
#pragma once

#include <QEvent>
#include <QMimeData>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <string>

#include "AudioFlow.h"
#include "Ribbon.h"
#include "WindowServices.h"
#include "game/Game.h"

namespace tw {

inline constexpr const char* kExitQuestion = " Would you like to finish the game and exit?";

class TWindowFlow {
 public:
  struct TParts {
    QWidget& Window;
    TRibbon& Ribbon;
    TServices& Services;
    TAudioFlow& Audio;
    QTimer& FocusTimer;  // gives the keyboard back to the board when it runs out
  };
  explicit TWindowFlow(TParts Parts) : F(Parts) {}

  // The player confirms that the game ends.
  bool ConfirmExit();
  // Esc: closes a drop-down list or a menu, else the groups shown over the board, else
  // minimises the window (or shows it again).
  void Escape();
  // Minimised: the music pauses; Toggle (Esc) minimises or restores the window itself.
  void Minimised(bool Toggle);
  void Restored();
  // The window's state changed (minimised by the system, restored).
  void StateChanged(const QEvent& Event);
  // A control was used: the keyboard goes back to the board a moment later.
  void ReturnFocusSoon();
  void ReturnFocus();
  // The first time the window is shown: placed on the screen's free area, the ribbon folded
  // on a screen too low for it.
  void FirstShown();
  // The file a drop carries, if it is one on this machine.
  static std::string DroppedFile(const QMimeData* Data);

 private:
  TParts F;
  bool FPlaced = false;
};

}  // namespace tw
