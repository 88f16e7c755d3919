// The threads that talk to the database, apart from the ones that carry bytes: a database that
// hangs holds these and the requests waiting for them, never /health or a cached page.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "Routes.h"

namespace tw::server {

class TDbPool {
 public:
  using TClock = std::chrono::steady_clock;
  using TWork = std::function<TRouted()>;
  // Called once, from any thread: with the work's answer, or with nothing when the deadline
  // came first (the work still queued, or still running on a database that does not answer)
  // or the queue was full.
  using TFinish = std::function<void(std::optional<TRouted>)>;

  TDbPool(int Threads, std::size_t MaxQueued);
  // Queued work is told it is late; running work is waited for (the stores bound their calls).
  ~TDbPool();
  TDbPool(const TDbPool&) = delete;
  TDbPool& operator=(const TDbPool&) = delete;

  void Submit(TWork Work, TClock::time_point Deadline, TFinish Finish);

 private:
  struct TTask;
  void Serve();
  void Watch();
  // True for the one caller that gets to finish the task.
  static bool Claim(TTask& T);

  std::mutex FMutex;
  std::condition_variable FWork, FWatch;
  std::deque<std::shared_ptr<TTask>> FQueue;
  std::vector<std::shared_ptr<TTask>> FWaiting;  // queued or running, for the watch
  std::size_t FMaxQueued;
  bool FStopping = false;
  std::vector<std::thread> FThreads;
  std::thread FWatcher;
};

}  // namespace tw::server
