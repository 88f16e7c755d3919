// The service's store as a test needs it: a real store behind a gate that a test closes to
// make every call hang, as a database does when its processes stop.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <type_traits>

#include "Store.h"

namespace tw::test {

class THangingStore final : public server::IStore {
 public:
  explicit THangingStore(server::IStore& Real) : FReal(Real) {}
  // Closed: every call waits until the gate opens. Waiting: how many calls wait now.
  void Hang(bool On) {
    {
      const std::lock_guard lock(FMutex);
      FHung = On;
    }
    FChanged.notify_all();
  }
  // Whether N calls are waiting at the gate within Within.
  bool AwaitWaiting(int N, std::chrono::milliseconds Within) {
    std::unique_lock lock(FMutex);
    return FChanged.wait_for(lock, Within, [&] { return FWaiting >= N; });
  }
  ~THangingStore() override { Hang(false); }

  void Migrate() override {
    Pass([&] { FReal.Migrate(); });
  }
  int SchemaVersion() override {
    return Pass([&] { return FReal.SchemaVersion(); });
  }
  void PutPending(const std::string& T, const server::TPendingShare& S, std::int64_t Now) override {
    Pass([&] { FReal.PutPending(T, S, Now); });
  }
  server::TTake TakePending(const std::string& T, std::int64_t Now,
                            server::TPendingShare& S) override {
    return Pass([&] { return FReal.TakePending(T, Now, S); });
  }
  server::TTake PeekPending(const std::string& T, std::int64_t Now,
                            server::TPendingShare& S) override {
    return Pass([&] { return FReal.PeekPending(T, Now, S); });
  }
  std::int64_t AddResult(const server::TResult& R) override {
    return Pass([&] { return FReal.AddResult(R); });
  }
  server::TTake TakePendingAndStore(const std::string& T, std::int64_t Now,
                                    server::TPendingShare& S, const TDecide& Decide) override {
    return Pass([&] { return FReal.TakePendingAndStore(T, Now, S, Decide); });
  }
  std::vector<server::TResult> Best(int Level, int Limit) override {
    return Pass([&] { return FReal.Best(Level, Limit); });
  }
  std::vector<server::TResult> BestOfMap(const std::string& Id, int Limit) override {
    return Pass([&] { return FReal.BestOfMap(Id, Limit); });
  }
  std::optional<std::string> MapText(const std::string& Id) override {
    return Pass([&] { return FReal.MapText(Id); });
  }
  std::vector<server::TMapPlays> MostPlayed(std::int64_t Since, int Limit) override {
    return Pass([&] { return FReal.MostPlayed(Since, Limit); });
  }
  std::int64_t CountResults() override {
    return Pass([&] { return FReal.CountResults(); });
  }

 private:
  template <class TWork>
  std::invoke_result_t<TWork&> Pass(TWork&& Work) {
    {
      std::unique_lock lock(FMutex);
      ++FWaiting;
      FChanged.notify_all();
      FChanged.wait(lock, [&] { return !FHung; });
      --FWaiting;
    }
    return Work();
  }
  server::IStore& FReal;
  std::mutex FMutex;
  std::condition_variable FChanged;
  bool FHung = false;
  int FWaiting = 0;
};

}  // namespace tw::test
