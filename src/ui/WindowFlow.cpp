/*
 * Glue between the main window and the parts it owns: window-state events and Esc both go through
 * Minimised, which pauses the music before anything else, and a restore goes through Restored to
 * resume it. Focus goes back to the window through FocusTimer: ReturnFocusSoon restarts it, and
 * ReturnFocus, run when it fires, stops it. FirstShown places the window once, guarded by FPlaced.
 * DroppedFile is a static helper that uses none of this state.
 */
#include "WindowFlow.h"

#include <QApplication>
#include <QMimeData>
#include <QUrl>
#include <QWindowStateChangeEvent>
#include <utility>

#include "Appearance.h"

namespace tw {

bool TWindowFlow::ConfirmExit() {
  // Only an explicit Yes ends the game; Cancel, or any other result the dialog returns, keeps the
  // window open.
  return F.Services.Dialogs.MessageDlg(kExitQuestion, TMsgDlgType::mtConfirmation, mbYes | mbCancel,
                                       0) == TModalResult::mrYes;
}

void TWindowFlow::Escape() {
  // A dialog takes its own Esc.
  if (QWidget* popup = QApplication::activePopupWidget()) {
    // An open drop-down or menu is closed before anything else, so Esc never minimises the window
    // while a popup is showing.
    popup->close();
  } else if (F.Ribbon.GroupsFloating()) {
    F.Ribbon.HideFloatingGroups();
  } else {
    Minimised(true);
  }
}

void TWindowFlow::Minimised(bool Toggle) {
  F.Audio.Minimised();
  // The music has already been paused, so both the system's minimise and Esc pause it the same
  // way.
  if (!Toggle) return;  // the system's minimise: only the pause
  QWidget& w = F.Window;
  if (w.windowState() & Qt::WindowMinimized) {
    w.showNormal();
  } else if (!(w.windowState() & Qt::WindowMaximized)) {
    w.showMinimized();
  }
}

void TWindowFlow::Restored() {
  F.Audio.Restored();
}

void TWindowFlow::StateChanged(const QEvent& Event) {
  if (Event.type() != QEvent::WindowStateChange) return;
  // The old state tells a real restore from other changes: going from maximised to normal never
  // had the minimised bit, so the music is not restored.
  const auto before = static_cast<const QWindowStateChangeEvent&>(Event).oldState();
  if (F.Window.windowState() & Qt::WindowMinimized) {
    Minimised(false);
  } else if (before & Qt::WindowMinimized) {
    Restored();
  }
}

void TWindowFlow::ReturnFocusSoon() {
  F.FocusTimer.stop();
  // Stopping first restarts the full interval, so a burst of control use returns focus only after
  // the last one.
  F.FocusTimer.start();
}

void TWindowFlow::ReturnFocus() {
  F.FocusTimer.stop();
  QWidget* active = F.Window.focusWidget();
  if (active && active != &F.Window) F.Window.setFocus(Qt::OtherFocusReason);
}

void TWindowFlow::FirstShown() {
  // std::exchange returns the old flag, so only the first call ever places the window, even if
  // that call finds no free area.
  if (std::exchange(FPlaced, true)) return;
  const QRect area = F.Services.Screen.Available(F.Window);
  if (area.isEmpty()) return;
  // On a small screen the ribbon starts folded, so that the board and the status bar fit.
  if (area.height() < F.Window.height()) F.Ribbon.SetMinimized(true);
  F.Window.move(WindowPlace(area, F.Window.size()));
}

QPoint WindowPlace(const QRect& Available, const QSize& Size) {
  // Example: area (0,0,1920x1040) and size 435x362 give centres (959,519) and (217,180), so
  // (742,339); the clamps keep the window inside, and if it is larger than the area, the top-left
  // edge wins.
  const QPoint centred = Available.center() - QRect(QPoint(), Size).center();
  return {std::max(Available.left(), std::min(centred.x(), Available.right() + 1 - Size.width())),
          std::max(Available.top(), std::min(centred.y(), Available.bottom() + 1 - Size.height()))};
}

std::string TWindowFlow::DroppedFile(const QMimeData* Data) {
  // Only the first URL counts; no data, no URLs, or a non-local first URL gives an empty string.
  if (!Data || !Data->hasUrls() || !Data->urls().front().isLocalFile()) return {};
  return Data->urls().front().toLocalFile().toLocal8Bit().toStdString();
}

}  // namespace tw
