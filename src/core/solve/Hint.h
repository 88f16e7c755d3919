// A hint from where play stands: the next push of a way to win, or, when there is none, how
// far back play must go to a position that can still be won.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "play/Play.h"
#include "solve/Solver.h"
#include "support/OwnerLink.h"

namespace tw {

struct THintRequest {
  TPosition Now;
  // The positions right before each push of the play that undo can go back to, oldest first.
  std::vector<TPosition> BeforePushes;
  TSolveBudget Budget;
};

enum class THintKind : std::uint8_t {
  Push,         // Keys walk to a box and push it; play can still be won after it
  Solved,       // every box stands on a target: nothing to do
  Lost,         // no play wins from here
  OutOfBudget,  // the search gave up: the position may or may not be winnable
  Stopped,      // asked to stop
  Failed,       // the search broke down (Error says why)
};

struct THint {
  THintKind Kind = THintKind::OutOfBudget;
  std::vector<std::uint8_t> Keys;      // the walk, then the push
  std::vector<std::uint8_t> Solution;  // Push: every key of the way to win found, Keys first
  std::vector<TCellPos> Walk;          // the cells the player walks through before the push
  TCellPos Box;                        // the box pushed
  std::uint8_t Push = 0;               // the key that pushes it
  bool Optimal = false;                // part of a solution with the fewest pushes
  // Lost: the moves to take back to the last position that can still be won; -1 when none is
  // known (the history holds none, or deciding one ran out of budget).
  int TakeBack = -1;
  std::size_t Expanded = 0;
  std::size_t PeakBytes = 0;
  std::string Error;
};

// Searches on the caller's thread. Stop ends it early; Progress gets the share of the budget
// used by the search running.
THint FindHint(const THintRequest& Request, const std::atomic<bool>* Stop = nullptr,
               const std::function<void(double)>& Progress = {});

// The hint in words, for the status line.
std::string HintText(const THint& Hint);
std::string DirectionName(std::uint8_t Key);

// One hint searched on a thread of its own, on its own copy of the request. Its result and its
// progress reach the owner's thread through Post, unless the search was cancelled first.
// Destroying it cancels it and waits for the thread, which stops within a few milliseconds.
class THintSearch {
 public:
  using TPost = std::function<void(std::function<void()>)>;
  THintSearch(THintRequest Request, TPost Post, std::function<void(THint)> OnDone,
              std::function<void(double)> OnProgress = {});
  ~THintSearch();
  THintSearch(const THintSearch&) = delete;
  THintSearch& operator=(const THintSearch&) = delete;

  // On the owner's thread: nothing more is reported.
  void Cancel();

 private:
  TOwnerLink FLink;
  std::thread FThread;
};

}  // namespace tw
