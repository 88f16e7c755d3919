/*
 * Runs database work on a fixed set of threads with a bounded queue, and answers each request
 * once: with the work's result, or with nullopt when the queue is full, the pool is stopping, or
 * the deadline passes first. Every task stays in FWaiting from submission until its worker is
 * done, and a watcher thread checks deadlines there. The atomic Finished flag, taken through
 * Claim, decides which of the worker, watcher, Submit or destructor calls Finish.
 */
#include "DbPool.h"

#include <algorithm>
#include <atomic>

namespace tw::server {

struct TDbPool::TTask {
  TWork Work;
  TClock::time_point Deadline;
  TFinish Finish;
  std::atomic<bool> Finished{false};
};

TDbPool::TDbPool(int Threads, std::size_t MaxQueued) : FMaxQueued(MaxQueued) {
  // At least one worker runs, even when Threads is zero or less.
  for (int i = 0; i < std::max(1, Threads); ++i) FThreads.emplace_back([this] { Serve(); });
  FWatcher = std::thread([this] { Watch(); });
}

TDbPool::~TDbPool() {
  std::deque<std::shared_ptr<TTask>> late;
  {
    const std::lock_guard lock(FMutex);
    FStopping = true;
    late.swap(FQueue);
    // Queued tasks are answered here with nullopt; the workers then find an empty queue and
    // return, while the watcher stays until running tasks leave FWaiting.
    for (const auto& t : late) FWaiting.erase(std::find(FWaiting.begin(), FWaiting.end(), t));
  }
  FWork.notify_all();
  FWatch.notify_all();
  for (const auto& t : late) {
    if (Claim(*t)) t->Finish(std::nullopt);
  }
  for (auto& t : FThreads) t.join();
  FWatcher.join();
}

bool TDbPool::Claim(TTask& T) {
  return !T.Finished.exchange(true);
}

void TDbPool::Submit(TWork Work, TClock::time_point Deadline, TFinish Finish) {
  auto task = std::make_shared<TTask>();
  task->Work = std::move(Work);
  task->Deadline = Deadline;
  task->Finish = std::move(Finish);
  {
    const std::lock_guard lock(FMutex);
    if (!FStopping && FQueue.size() < FMaxQueued) {
      FQueue.push_back(task);
      FWaiting.push_back(task);
      task.reset();
    }
  }
  if (task) {  // full, or stopping: told at once rather than queued without bound
    if (Claim(*task)) task->Finish(std::nullopt);
    return;
  }
  FWork.notify_one();
  FWatch.notify_one();
}

void TDbPool::Serve() {
  for (;;) {
    std::shared_ptr<TTask> task;
    {
      std::unique_lock lock(FMutex);
      FWork.wait(lock, [&] { return FStopping || !FQueue.empty(); });
      if (FQueue.empty()) return;
      task = std::move(FQueue.front());
      FQueue.pop_front();
    }
    // Work whose requester has already been answered is not started.
    if (!task->Finished) {
      std::optional<TRouted> routed;
      try {
        routed = task->Work();
      } catch (const std::exception& e) {
        routed = TRouted{TextResponse(500, "The service could not answer; please try again later."),
                         e.what()};
      }
      // False when the watcher answered first; the late result is then dropped.
      if (Claim(*task)) task->Finish(std::move(routed));
    }
    {
      const std::lock_guard lock(FMutex);
      FWaiting.erase(std::find(FWaiting.begin(), FWaiting.end(), task));
    }
    FWatch.notify_one();
  }
}

void TDbPool::Watch() {
  std::unique_lock lock(FMutex);
  while (!FStopping || !FWaiting.empty()) {
    auto next = TClock::time_point::max();
    std::vector<std::shared_ptr<TTask>> late;
    const auto now = TClock::now();
    for (const auto& t : FWaiting) {
      if (t->Finished) continue;
      if (t->Deadline <= now) {
        late.push_back(t);
      } else {
        next = std::min(next, t->Deadline);
      }
    }
    if (!late.empty()) {
      // Finish runs without the lock, so a Finish that calls Submit does not deadlock on FMutex.
      lock.unlock();
      for (const auto& t : late) {
        if (Claim(*t)) t->Finish(std::nullopt);
      }
      lock.lock();
      continue;
    }
    if (next == TClock::time_point::max()) {
      FWatch.wait(lock);
    } else {
      // Wakes at the earliest pending deadline, or sooner when a task is added or leaves.
      FWatch.wait_until(lock, next);
    }
  }
}

}  // namespace tw::server
