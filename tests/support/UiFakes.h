// Fakes of the window's own interfaces (one per interface, shared by the tests).
#pragma once

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ModalRunner.h"
#include "SendPathDialog.h"
#include "VictoryDialog.h"
#include "WindowServices.h"

namespace tw::test {

// The desktop's free area: a large screen unless a test gives another.
struct FakeScreenArea : IScreenArea {
  QRect Area{0, 0, 1920, 1040};
  QRect Available(const QWidget&) const override { return Area; }
};

// Our own modal dialogs: each shown dialog is recorded, then answered by the next function in
// Answers (none left: the default button is clicked). For the victory dialog, Shown gets
// "victory LEVEL MOVES code=CODE|last action=N" so a test can compare it as text.
struct FakeModalRunner : IModalRunner {
  std::vector<std::string> Shown;
  std::deque<std::function<void(QDialog&)>> Answers;
  bool Fail = false;  // showing raises, as a broken dialog would

  int ShowModal(QDialog& D) override {
    if (Fail) throw std::runtime_error("the dialog could not be shown");
    if (auto* v = qobject_cast<T_frmVictory*>(&D)) {
      Shown.push_back("victory " + v->LevelText() + " " + v->MovesText() + " " +
                      (v->lblLast->isHidden() ? "code=" + v->lblpass->text().toStdString()
                                              : std::string("last")) +
                      " action=" + std::to_string(v->cxRGItems->checkedId()));
    } else {
      Shown.push_back(D.objectName().toStdString());
    }
    if (!Answers.empty()) {
      auto answer = std::move(Answers.front());
      Answers.pop_front();
      answer(D);
    } else if (auto* v = qobject_cast<T_frmVictory*>(&D)) {
      v->cxOK->click();
    } else if (auto* s = qobject_cast<T_frmSendPath*>(&D)) {
      // The sending dialog closes itself when its worker ends: wait for that, as its modal
      // loop would.
      QDeadlineTimer limit(20000);
      while (s->Timer->isActive() && !limit.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
      }
    }
    return D.result();
  }

  // An answer that picks a winner action and confirms.
  static std::function<void(QDialog&)> Choose(int Action) {
    return [Action](QDialog& D) {
      auto& v = static_cast<T_frmVictory&>(D);
      v.cxRGItems->button(Action)->setChecked(true);
      v.cxOK->click();
    };
  }
};

}  // namespace tw::test
