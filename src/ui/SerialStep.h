// A step that lets queued messages run in its middle (a level start, a replay tick): the same
// step asked for meanwhile does not nest inside it but is remembered, and posted once when the
// running one has finished.
#pragma once

#include <functional>

namespace tw {

class TSerialStep {
 public:
  // Post queues the step for after the current event.
  explicit TSerialStep(std::function<void()> Post) : FPost(std::move(Post)) {}

  template <class F>
  void Run(F&& Body) {
    if (FRunning) {
      FPending = true;
      return;
    }
    FRunning = true;
    struct TDone {
      TSerialStep& S;
      ~TDone() {
        S.FRunning = false;
        if (S.FPending) {
          S.FPending = false;
          S.FPost();
        }
      }
    } done{*this};
    Body();
  }

 private:
  std::function<void()> FPost;
  bool FRunning = false;
  bool FPending = false;
};

}  // namespace tw
