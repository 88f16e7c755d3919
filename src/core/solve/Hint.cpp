/*
 * Gives the player a hint by solving from the current position and replaying the solution's keys
 * on a copy of the board up to its first push, which fills the walk, the push key and the pushed
 * box. When the solve proves the position unsolvable, TakeBack searches the positions before each
 * push for the last one that can still be won. THintSearch runs FindHint on a thread of its own,
 * and its progress and result go back to the owner through the shared TOwnerLink. HintText turns a
 * hint into the status line.
 */
#include "solve/Hint.h"

#include <optional>

namespace tw {
namespace {

// Whether a position can be won: nothing when the search could not decide.
std::optional<bool> Winnable(const TBoard& Board, const TSolveOptions& Options) {
  // Stopped and OutOfBudget both fall through to nullopt, so an unfinished search never counts as
  // a verdict.
  const TVerdict v = Solve(Board, Options).Verdict;
  if (v == TVerdict::Solved) return true;
  if (v == TVerdict::Unsolvable) return false;
  return std::nullopt;
}

// Play only ever loses positions: if a position can be won, so can every one before it on
// the way there. So the last winnable position before a push is found by halving.
int TakeBack(const THintRequest& Request, const TSolveOptions& Options) {
  const std::vector<TPosition>& before = Request.BeforePushes;
  if (before.empty()) return -1;
  // Moves counts up from the start of play, so the difference is how many moves lie between that
  // position and now.
  auto movesBack = [&](std::size_t I) { return Request.Now.Moves - before[I].Moves; };
  // Most often the last push lost the game: try that first.
  const std::optional<bool> last = Winnable(before.back().Board, Options);
  if (!last) return -1;
  if (*last) return movesBack(before.size() - 1);
  // Example with five positions where 0 to 2 can be won and 3 and 4 cannot: mid 2 wins, so found
  // is 2 and lo is 3; mid 3 loses, so hi is 3; the loop ends and the result is Now.Moves minus
  // before[2].Moves.
  std::size_t lo = 0, hi = before.size() - 1;  // hi cannot be won; lo not yet known
  std::optional<std::size_t> found;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    const std::optional<bool> w = Winnable(before[mid].Board, Options);
    // A single undecided probe spoils the halving, so no answer is given.
    if (!w) return -1;
    if (*w) {
      found = mid;
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  // found stays empty only when every probe lost, which includes position 0, so nothing in the
  // history can be won.
  return found ? movesBack(*found) : -1;
}

}  // namespace

THint FindHint(const THintRequest& Request, const std::atomic<bool>* Stop,
               const std::function<void(double)>& Progress) {
  // TakeBack reuses these options, so each of its solves gets the same budget, the same stop flag
  // and the same progress callback.
  const TSolveOptions options{TSolveGoal::Soon, Request.Budget, Stop, Progress};
  const TSolveResult s = Solve(Request.Now.Board, options);
  THint hint;
  hint.Expanded = s.Expanded;
  hint.PeakBytes = s.PeakBytes;
  switch (s.Verdict) {
    case TVerdict::Stopped:
      hint.Kind = THintKind::Stopped;
      return hint;
    case TVerdict::OutOfBudget:
      hint.Kind = THintKind::OutOfBudget;
      return hint;
    case TVerdict::Unsolvable:
      hint.Kind = THintKind::Lost;
      hint.TakeBack = TakeBack(Request, options);
      // A stop during TakeBack ends its probes early, so a TakeBack of -1 could be wrong; the hint
      // is reported as stopped instead.
      if (Stop && Stop->load()) hint.Kind = THintKind::Stopped;
      return hint;
    case TVerdict::Solved:
      break;
  }
  // The solve succeeded with no keys, so the boxes are already on their targets.
  if (s.Keys.empty()) {
    hint.Kind = THintKind::Solved;
    return hint;
  }
  hint.Kind = THintKind::Push;
  hint.Optimal = s.Optimal;
  hint.Solution = s.Keys;
  TBoard board = Request.Now.Board;
  // Only the first push is hinted: the walking steps go to Walk as the cells reached, and the loop
  // ends at the pushing key.
  for (const std::uint8_t key : s.Keys) {
    const TMoveOutcome o = board.ApplyKey(key);
    hint.Keys.push_back(key);
    if (o.Kind == TMoveKind::Pushed) {
      hint.Box = o.To;
      hint.Push = key;
      break;
    }
    hint.Walk.push_back(o.To);
  }
  return hint;
}

std::string DirectionName(std::uint8_t Key) {
  switch (Key) {
    case vkLeft:
      return "left";
    case vkUp:
      return "up";
    case vkRight:
      return "right";
    case vkDown:
      return "down";
    default:
      return "";
  }
}

std::string HintText(const THint& Hint) {
  switch (Hint.Kind) {
    case THintKind::Push:
      return "Hint: push the marked box " + DirectionName(Hint.Push) + " (H plays it)";
    case THintKind::Solved:
      return "Every box is on a target";
    case THintKind::Lost: {
      if (Hint.TakeBack < 0) return "This position can no longer be won";
      const std::string n = std::to_string(Hint.TakeBack);
      return "This position can no longer be won: take back " + n +
             (Hint.TakeBack == 1 ? " move" : " moves");
    }
    case THintKind::OutOfBudget:
      return "No hint found within the search's limits: the position may still be won";
    case THintKind::Failed:
      return "No hint: " + Hint.Error;
    case THintKind::Stopped:
      // An empty string means a stopped search shows no text.
      return "";
  }
  return "";
}

THintSearch::THintSearch(THintRequest Request, TPost Post, std::function<void(THint)> OnDone,
                         std::function<void(double)> OnProgress)
    : FLink(std::move(Post)) {
  // The thread holds its own copy of the link and owns the request and the callbacks, so it never
  // reaches back into this object.
  FThread = std::thread([link = FLink, request = std::move(Request), done = std::move(OnDone),
                         progress = std::move(OnProgress)] {
    std::function<void(double)> report;
    if (progress) {
      // Progress is reported on the worker thread, so each share is posted through the link to run
      // on the owner's thread.
      report = [&](double Share) { link.Report([progress, Share] { progress(Share); }); };
    }
    THint hint;
    try {
      hint = FindHint(request, link.Stop(), report);
    } catch (const std::exception& e) {
      hint.Kind = THintKind::Failed;
      hint.Error = e.what();
    }
    link.Report([done, hint = std::move(hint)]() mutable { done(std::move(hint)); });
  });
}

void THintSearch::Cancel() {
  FLink.LetGo();
}

THintSearch::~THintSearch() {
  // Cancelling before the join means the owner hears nothing from a search whose object is being
  // destroyed.
  Cancel();
  if (FThread.joinable()) FThread.join();
}

}  // namespace tw
