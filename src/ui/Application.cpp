/*
 * Catches exceptions in the two places where event code runs, Qt's notify and RunGuarded. It
 * passes each one to the installed exception handler, or to standard error when none is set. The
 * sender it reports is the nearest component found by walking up the QObject parents.
 */
#include "Application.h"

#include <cstdio>

#include "support/Errors.h"

namespace tw {

TApplication::TApplication(int& Argc, char** Argv) : QApplication(Argc, Argv) {}

const TObject* SenderOf(const QObject* Object) {
  for (const QObject* o = Object; o; o = o->parent()) {
    if (auto* c = dynamic_cast<const TObject*>(o)) return c;
  }
  // An object with no component among itself and its ancestors is reported with one shared static
  // sender named "QObject".
  static const TObject kNotComponent("QObject");
  return &kNotComponent;
}

void ReportException(IExceptionHandler* Handler, const TObject* Sender, const std::exception& E) {
  // EAbort is dropped before the handler is reached, so silent aborts never show.
  if (dynamic_cast<const EAbort*>(&E)) return;
  if (Handler) {
    Handler->HandleException(Sender, E);
  } else {
    std::fprintf(stderr, "tollywinder: %s\n", E.what());
  }
}

void RunGuarded(IExceptionHandler* Handler, const TObject* Sender,
                const std::function<void()>& EventHandler) {
  try {
    EventHandler();
  } catch (const std::exception& e) {
    ReportException(Handler, Sender, e);
  } catch (...) {
    ReportException(Handler, Sender, EProjectError("Unknown exception"));
  }
}

bool TApplication::notify(QObject* Receiver, QEvent* Event) {
  try {
    return QApplication::notify(Receiver, Event);
  } catch (const std::exception& e) {
    ReportException(FHandler, SenderOf(Receiver), e);
  } catch (...) {
    ReportException(FHandler, SenderOf(Receiver), EProjectError("Unknown exception"));
  }
  // After a reported exception, true tells Qt the event was handled, and the loop goes on.
  return true;
}

}  // namespace tw
