// One key press through the main window's event path, up to the repainted pixels.
#include <benchmark/benchmark.h>

#include "QtBenchmarkMain.h"

#include <QApplication>
#include <QKeyEvent>
#include <cstdlib>

#include "MainWindow.h"
#include "MainWindowProbe.h"
#include "TestUtil.h"

using namespace tw;

namespace {

// Each iteration sends one key press and then drains the event queue, so the time covers the key
// handling and the repaint it queues. The keys alternate between two opposite directions so the
// player keeps moving on the same level.
void BM_KeyPressToRepaint(benchmark::State& state) {
  // Answers every message with OK at once, so no modal dialog can stop the loop.
  struct Quiet : IDialogs {
    void ShowMessage(const std::string&) override {}
    TModalResult MessageDlg(const std::string&, TMsgDlgType, unsigned, int) override {
      return TModalResult::mrOk;
    }
  } dialogs;
  test::TempDir folder;
  TGlobals settings(folder.Dir());
  TMainWindowServices s;
  s.Dialogs = &dialogs;
  T_frm_main w(std::string(TW_BIN_DIR) + "/", nullptr, settings, s);
  w.show();
  QCoreApplication::processEvents();
  w.findChild<QAction*>("act_Refresh")->trigger();
  QCoreApplication::processEvents();
  // Find a direction the player can walk back and forth in.
  int keys[2] = {Qt::Key_Right, Qt::Key_Left};
  // Each first key is sent once as a probe. If the move count rises, the player can walk that way,
  // and the loop starts with the opposite key to step back. If no pair moves the player, Right and
  // Left are kept.
  for (auto pair : {std::pair(Qt::Key_Right, Qt::Key_Left), std::pair(Qt::Key_Up, Qt::Key_Down),
                    std::pair(Qt::Key_Left, Qt::Key_Right), std::pair(Qt::Key_Down, Qt::Key_Up)}) {
    const int before = TMainWindowProbe::Game(w).MoveCount();
    QKeyEvent probe(QEvent::KeyPress, pair.first, Qt::NoModifier);
    QApplication::sendEvent(&w, &probe);
    if (TMainWindowProbe::Game(w).MoveCount() > before) {
      // The probe has already moved the player once, e.g. Right, so the timed presses go Left,
      // Right, Left, and so on.
      keys[0] = pair.second, keys[1] = pair.first;
      break;
    }
  }
  std::size_t i = 0;
  for (auto _ : state) {
    QKeyEvent press(QEvent::KeyPress, keys[i++ % 2], Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
    QCoreApplication::processEvents();  // the update is painted here
  }
  // The count includes the probe's move, so a value near one means the timed presses did not move
  // the player.
  state.counters["moves"] = double(TMainWindowProbe::Game(w).MoveCount());
}
BENCHMARK(BM_KeyPressToRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

TW_QT_BENCHMARK_MAIN()
