// The tests' and benchmarks' view of the state behind the main window.
#pragma once

#include "AudioFlow.h"
#include "LevelFlow.h"
#include "MainWindow.h"

namespace tw {

struct TMainWindowProbe {
  static TGame& Game(T_frm_main& W) { return *W.FGame; }
  static TLevelFlow& Flow(T_frm_main& W) { return *W.FLevelFlow; }
  static int Level(T_frm_main& W) { return W.FLevelFlow->Level(); }
  static QAction* LevelItem(T_frm_main& W, int Level) { return W.FLevelFlow->Item(Level); }
  // The replay timer's tick, without waiting for the timer.
  static void ReplayTick(T_frm_main& W) { W.Timer_replayTimer(); }
  static void KeyDown(T_frm_main& W, std::uint16_t Key) { W.FormKeyDown(Key); }
  static QColor SkinTabColor(const T_frm_main& W) { return W.SkinTabColor(); }
};

}  // namespace tw
