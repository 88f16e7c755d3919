// Where exceptions caught by the program's handlers are reported.
#pragma once

#include <exception>

#include "support/Component.h"

namespace tw {

class IExceptionHandler {
 public:
  virtual ~IExceptionHandler() = default;
  virtual void HandleException(const TObject* Sender, const std::exception& E) = 0;
};

// Where reports go when nobody else listens: one line on standard error.
class TStderrExceptionHandler final : public IExceptionHandler {
 public:
  void HandleException(const TObject* Sender, const std::exception& E) override;
  static TStderrExceptionHandler& Instance();
};

}  // namespace tw
