// Runs a function once, from the event loop, after the watched widget's first paint: work that
// must not delay the first frame.
#pragma once

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <functional>
#include <utility>

namespace tw {

class TAfterFirstPaint : public QObject {
 public:
  TAfterFirstPaint(QObject* Watched, std::function<void()> Then, QObject* Parent = nullptr)
      : QObject(Parent), FThen(std::move(Then)) {
    Watched->installEventFilter(this);
  }
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Paint && FThen) {
      QTimer::singleShot(0, this, std::exchange(FThen, nullptr));
    }
    return QObject::eventFilter(Watched, Event);
  }

 private:
  std::function<void()> FThen;
};

}  // namespace tw
