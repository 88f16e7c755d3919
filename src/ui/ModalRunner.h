// Showing a dialog of our own modally, behind an interface so that tests can answer it.
#pragma once

#include <QDialog>

namespace tw {

class IModalRunner {
 public:
  virtual ~IModalRunner() = default;
  // Shows Dialog modally and returns its result (QDialog::Accepted or Rejected).
  virtual int ShowModal(QDialog& Dialog) = 0;
};

class TExecModalRunner final : public IModalRunner {
 public:
  int ShowModal(QDialog& Dialog) override { return Dialog.exec(); }
};

}  // namespace tw
