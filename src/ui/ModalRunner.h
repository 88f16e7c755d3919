// Showing a dialog of our own modally, behind an interface so that tests can answer it.
#pragma once

#include <QDialog>

namespace tw {

// Runs Dialog modally, then gives the keyboard back to the window it stood over: without a window
// manager to do it, that window's shortcuts (undo, hint, F5) stayed dead while the arrows, which
// reach it anyway, still worked.
inline int ExecModal(QDialog& Dialog) {
  const int result = Dialog.exec();
  if (QWidget* owner = Dialog.parentWidget()) owner->window()->activateWindow();
  return result;
}

class IModalRunner {
 public:
  virtual ~IModalRunner() = default;
  // Shows Dialog modally and returns its result (QDialog::Accepted or Rejected).
  virtual int ShowModal(QDialog& Dialog) = 0;
};

class TExecModalRunner final : public IModalRunner {
 public:
  int ShowModal(QDialog& Dialog) override { return ExecModal(Dialog); }
};

}  // namespace tw
