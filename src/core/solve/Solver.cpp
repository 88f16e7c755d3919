#include "solve/Solver.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "solve/LevelMap.h"
#include "solve/PairDeadlocks.h"
#include "solve/Rooms.h"
#include "solve/Search.h"

namespace tw {
namespace {

// The board's rule must win with the keys, at the last one and not before.
void CheckWins(TBoard Board, const std::vector<std::uint8_t>& Keys) {
  for (std::size_t i = 0; i < Keys.size(); ++i) {
    const TMoveOutcome o = Board.ApplyKey(Keys[i]);
    if (!o.Moved() || o.Completes != (i + 1 == Keys.size())) {
      throw std::logic_error("the solver's moves do not win on the board");
    }
  }
}

struct TContext {
  const TSolveOptions& Options;
  TMeter& Meter;
  TClock::time_point Deadline;
};

// The boxes of the board by cell number of the map; false when one stands beyond the player's
// reach off a target (it can never move).
bool BoxesOf(const TBoard& Board, const TLevelMap& Map, std::vector<std::uint16_t>& Boxes,
             std::vector<std::uint8_t>& Occupied) {
  Occupied.assign(std::size_t(Map.Cells()), 0);
  for (const TCellPos& b : Board.Boxes()) {
    const int c = Map.Number(b);
    if (c < 0) {
      if (Board.CellOrWall(b.X, b.Y) != ccBoxOnTarget) return false;
      continue;
    }
    Boxes.push_back(std::uint16_t(c));
    Occupied[std::size_t(c)] = 1;
  }
  return true;
}

// With the fewest pushes found, the fewest moves among the ways with that many pushes: a search
// on moves, the player's exact cell kept, that drops any state the pushes' bound puts past
// them. It costs many times the states of the search before it, so it runs only after a short
// one, with sixteen times its states and a quarter of the time left; the first answer stands
// when it runs out.
constexpr std::size_t kWalkLessAfter = 4096;  // states of the search for the fewest pushes

void WalkLess(const TLevelMap& Map, const std::vector<std::uint16_t>& Boxes, int Player,
              std::size_t Expanded, const TContext& C, TSolveResult& Result) {
  if (Result.Pushes <= 0 || Result.Pushes >= 0xFFFF || Expanded > kWalkLessAfter) return;
  if (Result.Keys.size() == std::size_t(Result.Pushes)) return;  // no step but pushes
  TPassSettings settings;
  settings.Exact = true;
  settings.MaxPushes = Result.Pushes;
  settings.MaxStates =
      std::min(C.Options.Budget.MaxStates, std::max<std::size_t>(Expanded * 16, 4096));
  const TClock::time_point now = TClock::now();
  settings.Deadline = C.Deadline <= now ? now : now + (C.Deadline - now) / 4;
  TSearch search(Map, settings, C.Options, C.Meter);
  const TSearch::TEnd end = search.Run(Boxes, Player);
  Result.Expanded += search.Expanded();
  if (end != TSearch::TEnd::Found) return;
  int pushes = 0;
  std::vector<std::uint8_t> keys = search.Keys(pushes);
  if (pushes == Result.Pushes && keys.size() < Result.Keys.size()) Result.Keys = std::move(keys);
}

// The passes of one search over the whole of Map.
TSolveResult SolveMap(const TBoard& Board, const TLevelMap& Map, const TContext& C) {
  TSolveResult result;
  result.Verdict = TVerdict::Unsolvable;
  const int player = Map.Number(Board.Player());
  std::vector<std::uint16_t> boxes;
  std::vector<std::uint8_t> occupied;
  if (player < 0 || !BoxesOf(Board, Map, boxes, occupied)) return result;
  if (Board.AllBoxesOnTargets()) {
    result.Verdict = TVerdict::Solved;
    result.Optimal = true;
    return result;
  }
  for (const std::uint16_t b : boxes) {
    if (!Map.Target(b) && (Map.Dead(b) || Map.FrozenOffTarget(occupied, b))) return result;
  }
  struct TPass {
    bool Exact;
    int Weight;
    bool Tunnels;
    std::size_t Share;  // of the states, bytes and time left, in quarters
  };
  const TSolveBudget& budget = C.Options.Budget;
  // Fewest moves needs the exact cell and every push on its own, to prove; a solution soon
  // tries fewest pushes on part of the budget, then weights the estimate to get any solution.
  const std::vector<TPass> passes =
      C.Options.Goal == TSolveGoal::FewestMoves
          ? std::vector<TPass>{{true, 1, false, 4}, {false, 3, true, 4}}
          : std::vector<TPass>{{false, 1, true, 1}, {false, 3, true, 4}};
  const TPairTable pairs(Map);
  const TGoalRoom room = FindGoalRoom(Map, boxes, player);
  const std::size_t maxBytes = C.Meter.Max;
  for (std::size_t k = 0; k < passes.size(); ++k) {
    const TPass& pass = passes[k];
    TPassSettings settings;
    settings.Exact = pass.Exact;
    settings.Weight = pass.Weight;
    settings.Tunnels = pass.Tunnels;
    settings.Corrals = !pass.Exact;
    settings.Pairs = &pairs;
    settings.Room = room.Found() && !pass.Exact ? &room : nullptr;
    settings.MaxStates = budget.MaxStates / 4 * pass.Share;
    const TClock::time_point now = TClock::now();
    settings.Deadline = C.Deadline <= now ? now : now + (C.Deadline - now) / 4 * int(pass.Share);
    C.Meter.Max = C.Meter.Live + (maxBytes - std::min(maxBytes, C.Meter.Live)) / 4 * pass.Share;
    TSearch search(Map, settings, C.Options, C.Meter);
    const TSearch::TEnd end = search.Run(boxes, player);
    C.Meter.Max = maxBytes;
    result.Expanded += search.Expanded();
    switch (end) {
      case TSearch::TEnd::Found:
        result.Keys = search.Keys(result.Pushes);
        result.Verdict = TVerdict::Solved;
        result.Optimal = k == 0 && !search.UsedRoom();
        result.Limit = TLimit::None;
        if (result.Optimal && !pass.Exact) {
          WalkLess(Map, boxes, player, search.Expanded(), C, result);
        }
        return result;
      case TSearch::TEnd::Exhausted:
        result.Verdict = TVerdict::Unsolvable;
        result.Limit = TLimit::None;
        return result;
      case TSearch::TEnd::Stopped:
        result.Verdict = TVerdict::Stopped;
        return result;
      case TSearch::TEnd::Time:
        result.Verdict = TVerdict::OutOfBudget;
        result.Limit = TLimit::Time;
        break;
      case TSearch::TEnd::States:
      case TSearch::TEnd::Memory:
        result.Verdict = TVerdict::OutOfBudget;
        result.Limit = TLimit::Memory;
        break;
    }
  }
  return result;
}

// The board with only the boxes and targets of room R in play: the other boxes stand still (as
// walls), the other targets are floor, and no box enters another room. The corridors between
// rooms stay open to the room's boxes.
TBoard RoomBoard(const TBoard& Board, const TLevelMap& Map,
                 const std::vector<std::vector<int>>& Rooms, std::size_t R,
                 std::vector<bool>& NoBox) {
  TBoard room = Board;
  room.ClearBoxes();
  NoBox.assign(kGridCells, false);
  for (std::size_t k = 0; k < Rooms.size(); ++k) {
    for (const int c : Rooms[k]) {
      const TCellPos p = Map.Pos(c);
      const std::uint8_t code = Board.Cell(p.X, p.Y);
      if (k == R) {
        if (IsBoxCode(code)) room.AddBox(p);
        continue;
      }
      NoBox[std::size_t(CellIndex(p.X, p.Y))] = true;
      if (IsBoxCode(code)) {
        room.SetCell(p.X, p.Y, ccWall);
      } else if (code == ccTarget) {
        room.SetCell(p.X, p.Y, ccFloor);
      }
    }
  }
  return room;
}

// Room after room, each searched with the others standing still: the first that can be solved
// from where the player stands, then the rest from where that leaves it, going back to try
// another order when the rest cannot be solved (a room's last push may shut a door). Nothing
// when no order works within a few tries: the whole search decides then.
class TRoomSolver {
 public:
  TRoomSolver(const TLevelMap& Map, std::vector<std::vector<int>> Rooms, const TContext& C)
      : FMap(Map), FRooms(std::move(Rooms)), FDone(FRooms.size(), false), FC(C) {
    FTries = 4 * FRooms.size() * FRooms.size();
  }

  std::optional<TSolveResult> Run(const TBoard& Board) {
    FResult.Verdict = TVerdict::Solved;
    FResult.Rooms = int(FRooms.size());
    if (!Next(Board, FRooms.size())) {
      if (FResult.Verdict == TVerdict::Stopped) {
        FResult.Keys.clear();
        return FResult;
      }
      return std::nullopt;
    }
    return FResult;
  }

 private:
  bool Next(const TBoard& Board, std::size_t Left) {
    if (Left == 0) return true;
    for (std::size_t r = 0; r < FRooms.size(); ++r) {
      if (FDone[r]) continue;
      if (FTries == 0 || FOver) return false;
      --FTries;
      std::vector<bool> noBox;
      const TBoard room = RoomBoard(Board, FMap, FRooms, r, noBox);
      const TLevelMap roomMap(room, &noBox);
      const TSolveResult part = SolveMap(room, roomMap, FC);
      FResult.Expanded += part.Expanded;
      if (part.Verdict == TVerdict::Stopped) {
        FResult.Verdict = TVerdict::Stopped;
        FOver = true;
        return false;
      }
      if (part.Verdict != TVerdict::Solved) {
        if (part.Limit == TLimit::Time) FOver = true;
        continue;  // perhaps once another room is done
      }
      TBoard after = Board;
      for (const std::uint8_t k : part.Keys) after.ApplyKey(k);
      const std::size_t keys = FResult.Keys.size();
      FResult.Keys.insert(FResult.Keys.end(), part.Keys.begin(), part.Keys.end());
      FResult.Pushes += part.Pushes;
      FDone[r] = true;
      if (Next(after, Left - 1)) return true;
      FDone[r] = false;
      FResult.Keys.resize(keys);
      FResult.Pushes -= part.Pushes;
    }
    return false;
  }

  const TLevelMap& FMap;
  std::vector<std::vector<int>> FRooms;
  std::vector<bool> FDone;
  const TContext& FC;
  std::size_t FTries;
  bool FOver = false;  // stopped, or out of time
  TSolveResult FResult;
};

}  // namespace

TSolveResult Solve(const TBoard& Board, const TSolveOptions& Options) {
  TSolveResult result;
  result.Verdict = TVerdict::Unsolvable;
  if (!Board.HasPlayer()) return result;
  const TLevelMap map(Board);
  if (map.Number(Board.Player()) < 0) return result;
  TMeter meter;
  meter.Max = Options.Budget.MaxBytes;
  const TClock::time_point start = TClock::now();
  const double seconds = std::clamp(Options.Budget.MaxSeconds, 0.0, 1e7);
  const TContext context{
      Options, meter,
      start + std::chrono::duration_cast<TClock::duration>(std::chrono::duration<double>(seconds))};
  if (Options.Goal == TSolveGoal::Soon) {
    std::vector<std::uint16_t> boxes;
    std::vector<std::uint8_t> occupied;
    if (BoxesOf(Board, map, boxes, occupied)) {
      std::vector<std::vector<int>> rooms = BoxRooms(map, occupied);
      if (!rooms.empty()) {
        // Half the time for the rooms one by one; what they leave goes to the whole search.
        const TContext half{Options, meter, start + (context.Deadline - start) / 2};
        if (std::optional<TSolveResult> r = TRoomSolver(map, std::move(rooms), half).Run(Board)) {
          r->PeakBytes = meter.Peak;
          if (r->Verdict == TVerdict::Solved) CheckWins(Board, r->Keys);
          return *r;
        }
      }
    }
  }
  result = SolveMap(Board, map, context);
  result.PeakBytes = meter.Peak;
  if (result.Verdict == TVerdict::Solved) CheckWins(Board, result.Keys);
  return result;
}

}  // namespace tw
