// What the GUI thread's event queue is to the program, for tests without Qt: posted functions
// run when the test pumps the queue.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace tw::test {

using namespace std::chrono_literals;

// The GUI thread's queue, pumped by the test.
class TQueue {
 public:
  std::function<void(std::function<void()>)> Poster() {
    return [this](std::function<void()> Fn) {
      std::lock_guard lock(FMutex);
      FItems.push_back(std::move(Fn));
      FReady.notify_one();
    };
  }
  // Runs what arrives until Done() or the time is up.
  bool RunUntil(const std::function<bool()>& Done, std::chrono::milliseconds Limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + Limit;
    while (!Done()) {
      std::unique_lock lock(FMutex);
      if (!FReady.wait_until(lock, end, [&] { return !FItems.empty(); })) return Done();
      auto fn = std::move(FItems.front());
      FItems.pop_front();
      lock.unlock();
      fn();
    }
    return true;
  }

 private:
  std::mutex FMutex;
  std::condition_variable FReady;
  std::deque<std::function<void()>> FItems;
};

}  // namespace tw::test
