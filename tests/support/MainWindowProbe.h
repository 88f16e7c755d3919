// The tests' view of the state behind the main window.
#pragma once

#include "LevelFlow.h"
#include "MainWindow.h"

namespace tw {

struct TMainWindowProbe {
  static TGame& Game(T_frm_main& W) { return *W.FGame; }
  static TLevelFlow& Flow(T_frm_main& W) { return *W.FLevelFlow; }
  static int Level(T_frm_main& W) { return W.FLevelFlow->Level(); }
  static QAction* LevelItem(T_frm_main& W, int Level) { return W.FLevelFlow->Item(Level); }
};

}  // namespace tw
