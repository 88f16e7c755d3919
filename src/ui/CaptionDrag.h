// Moving a window by a caption we draw ourselves: the window system moves it where it can (any
// window manager, the user's snapping), and where it cannot the window follows the pointer.
#pragma once

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace tw {

class TCaptionDrag {
 public:
  void Press(const QWidget& Caption, const QMouseEvent& Event) {
    QWidget* w = Caption.window();
    QWindow* handle = w->windowHandle();
    if (handle && handle->startSystemMove()) return;
    FActive = true;
    FOffset = Event.globalPosition().toPoint() - w->pos();
  }
  void Move(const QWidget& Caption, const QMouseEvent& Event) {
    if (FActive) Caption.window()->move(Event.globalPosition().toPoint() - FOffset);
  }
  void Release() { FActive = false; }

 private:
  bool FActive = false;
  QPoint FOffset;
};

}  // namespace tw
