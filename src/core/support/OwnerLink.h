// How work on a thread of its own reports to the thread that started it (the window's): what it
// reports is posted there, and runs only if the owner has not let go meanwhile. Whether the
// owner let go is read and written on the owner's thread alone, so no report can outlive it.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace tw {

class TOwnerLink {
 public:
  // Post runs a function on the owner's thread (a queued call).
  using TPost = std::function<void(std::function<void()>)>;
  explicit TOwnerLink(TPost Post) : FShared(std::make_shared<TShared>()), FPost(std::move(Post)) {}

  // From the worker's thread: Report runs on the owner's thread, unless the owner let go.
  void Report(std::function<void()> Report) const {
    FPost([shared = FShared, report = std::move(Report)] {
      if (!shared->LetGo) report();
    });
  }
  // The owner's wish that the work stop early, for the worker to read.
  const std::atomic<bool>* Stop() const { return &FShared->Stop; }

  // On the owner's thread: nothing more is reported, and the work is asked to stop.
  void LetGo() {
    FShared->LetGo = true;
    FShared->Stop = true;
  }

 private:
  struct TShared {
    std::atomic<bool> Stop{false};
    bool LetGo = false;  // the owner's thread only
  };
  std::shared_ptr<TShared> FShared;
  TPost FPost;
};

}  // namespace tw
