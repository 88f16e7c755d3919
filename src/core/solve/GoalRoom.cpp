#include "solve/GoalRoom.h"

#include <algorithm>
#include <set>
#include <string>

namespace tw {
namespace {

// The cells reached from Start without passing Cut, by cell.
std::vector<std::uint8_t> Reach(const TLevelMap& Map, int Start, int Cut) {
  std::vector<std::uint8_t> seen(std::size_t(Map.Cells()), 0);
  std::vector<int> queue{Start};
  seen[std::size_t(Start)] = 1;
  for (std::size_t q = 0; q < queue.size(); ++q) {
    for (const int n : Map.Neighbours(queue[q])) {
      if (n < 0 || n == Cut || seen[std::size_t(n)]) continue;
      seen[std::size_t(n)] = 1;
      queue.push_back(n);
    }
  }
  return seen;
}

// The fewest keys that take a box from the entrance to Target around the boxes in Placed, the
// player starting behind it and kept to the room, the entrance and that cell; at the end the
// player can walk back to the entrance. False when there is no such way.
bool FillPath(const TLevelMap& Map, const TGoalRoom& Room, int Behind,
              const std::vector<int>& Local, const std::vector<std::uint8_t>& Placed, int Target,
              TGoalRoom::TFill& Fill) {
  const auto n = std::size_t(*std::max_element(Local.begin(), Local.end()) + 1);
  auto allowed = [&](int c) {
    return c >= 0 && Local[std::size_t(c)] >= 0 && !Placed[std::size_t(c)];
  };
  auto id = [&](int Box, int Player) {
    return std::size_t(Local[std::size_t(Box)]) * n + std::size_t(Local[std::size_t(Player)]);
  };
  std::vector<std::uint32_t> parent(n * n, 0xFFFFFFFFu);
  std::vector<std::uint8_t> how(n * n, 0);
  std::vector<std::pair<int, int>> queue{{Room.Entrance, Behind}};
  parent[id(Room.Entrance, Behind)] = std::uint32_t(id(Room.Entrance, Behind));
  for (std::size_t q = 0; q < queue.size(); ++q) {
    const auto [box, player] = queue[q];
    if (box == Target) {
      // The player must find the way out again, this box now in place too.
      std::vector<std::uint8_t> after = Placed;
      after[std::size_t(box)] = 1;
      std::vector<int> walk{player};
      std::vector<std::uint8_t> seen(Placed.size(), 0);
      seen[std::size_t(player)] = 1;
      bool out = false;
      for (std::size_t w = 0; w < walk.size() && !out; ++w) {
        for (const int c : Map.Neighbours(walk[w])) {
          if (c < 0 || after[std::size_t(c)] || seen[std::size_t(c)] || !allowed(c)) continue;
          seen[std::size_t(c)] = 1;
          out = out || c == Room.Entrance;
          walk.push_back(c);
        }
      }
      if (!out && player != Room.Entrance) continue;
      Fill.Player = player;
      Fill.Keys.clear();
      Fill.Pushes = 0;
      for (std::size_t at = id(box, player); parent[at] != at; at = parent[at]) {
        Fill.Keys.push_back(kStepKeys[how[at] & 3]);
        Fill.Pushes += how[at] >> 2;
      }
      std::reverse(Fill.Keys.begin(), Fill.Keys.end());
      return true;
    }
    for (int d = 0; d < kStepCount; ++d) {
      const int step = Map.Next(player, d);
      if (!allowed(step)) continue;
      int nextBox = box;
      if (step == box) {
        nextBox = Map.Next(box, d);
        if (!allowed(nextBox) || nextBox == Behind || Map.Dead(nextBox)) continue;
      }
      const std::size_t next = id(nextBox, step);
      if (parent[next] != 0xFFFFFFFFu) continue;
      parent[next] = std::uint32_t(id(box, player));
      how[next] = std::uint8_t(d | (step == box ? 4 : 0));
      queue.emplace_back(nextBox, step);
    }
  }
  return false;
}

// An order that fills the room, built backwards: the last box in goes to a target it can reach
// with all the others in place, then the one before it, and so on, trying the targets nearest
// the entrance first and going back when a choice leads nowhere. Within a bounded number of
// tries; false when none is found.
class TOrder {
 public:
  TOrder(const TLevelMap& Map, TGoalRoom& Room, int Behind)
      : FMap(Map), FRoom(Room), FBehind(Behind), FLocal(std::size_t(Map.Cells()), -1) {
    int cells = 0;
    for (int c = 0; c < Map.Cells(); ++c) {
      if (Room.Inside[std::size_t(c)] || c == Room.Entrance || c == Behind) {
        FLocal[std::size_t(c)] = cells++;
      }
    }
    FLeft = Map.Targets();
    std::vector<int> distance(std::size_t(Map.Cells()), kFar);
    for (std::size_t k = 0; k < Map.Targets().size(); ++k) {
      distance[std::size_t(Map.Targets()[k])] = Map.PushesTo(k, Room.Entrance);
    }
    std::stable_sort(FLeft.begin(), FLeft.end(), [&](int a, int b) {
      return distance[std::size_t(a)] < distance[std::size_t(b)];
    });
    FPlaced.assign(std::size_t(Map.Cells()), 0);
    for (const int t : FLeft) FPlaced[std::size_t(t)] = 1;
  }

  bool Find() {
    if (!Remove()) return false;
    FRoom.Fills.assign(FBackwards.rbegin(), FBackwards.rend());
    for (std::size_t k = 0; k < FRoom.Fills.size(); ++k) {
      FRoom.Rank[std::size_t(FRoom.Fills[k].Target)] = int(k);
    }
    return true;
  }

 private:
  static constexpr int kTries = 4000;  // fills tried, all choices together

  bool Remove() {
    if (FLeft.empty()) return true;
    std::string key;
    for (const int t : FMap.Targets()) key.push_back(char('0' + FPlaced[std::size_t(t)]));
    if (FFailed.count(key)) return false;
    for (std::size_t k = 0; k < FLeft.size(); ++k) {
      if (++FTries > kTries) return false;
      const int t = FLeft[k];
      FPlaced[std::size_t(t)] = 0;
      TGoalRoom::TFill fill;
      fill.Target = t;
      if (FillPath(FMap, FRoom, FBehind, FLocal, FPlaced, t, fill)) {
        FBackwards.push_back(std::move(fill));
        FLeft.erase(FLeft.begin() + std::ptrdiff_t(k));
        if (Remove()) return true;
        FLeft.insert(FLeft.begin() + std::ptrdiff_t(k), t);
        FBackwards.pop_back();
      }
      FPlaced[std::size_t(t)] = 1;
    }
    FFailed.insert(key);
    return false;
  }

  const TLevelMap& FMap;
  TGoalRoom& FRoom;
  int FBehind;
  std::vector<int> FLocal;  // the cells the fills use, numbered densely
  std::vector<int> FLeft;
  std::vector<std::uint8_t> FPlaced;
  std::vector<TGoalRoom::TFill> FBackwards;
  std::set<std::string> FFailed;  // targets still in place, by a digit each
  int FTries = 0;
};

}  // namespace

TGoalRoom FindGoalRoom(const TLevelMap& Map, const std::vector<std::uint16_t>& Boxes, int Player) {
  TGoalRoom best;
  // With one target there is no order to keep. With fewer boxes than targets a box passing over
  // a target on its way in could win the level halfway through a fill.
  if (Map.Targets().size() < 2 || Boxes.size() != Map.Targets().size() || Player < 0) return best;
  std::size_t bestSize = std::size_t(Map.Cells());
  for (int e = 0; e < Map.Cells(); ++e) {
    if (e == Player || Map.Target(e) || Map.Dead(e)) continue;
    const std::vector<std::uint8_t> outside = Reach(Map, Player, e);
    int inward = -1;
    bool one = true;
    for (int d = 0; d < kStepCount; ++d) {
      const int n = Map.Next(e, d);
      if (n < 0 || outside[std::size_t(n)]) continue;
      one = one && inward < 0;
      inward = d;
    }
    const int behind = inward < 0 ? -1 : Map.Next(e, (inward + 2) % 4);
    if (!one || inward < 0 || behind < 0 || !outside[std::size_t(behind)]) continue;
    std::size_t size = 0;
    bool holds = true;
    for (int c = 0; c < Map.Cells(); ++c) {
      if (c != e && !outside[std::size_t(c)]) ++size;
    }
    for (const int t : Map.Targets()) holds = holds && !outside[std::size_t(t)];
    for (const std::uint16_t b : Boxes) holds = holds && outside[b];
    if (!holds || size >= bestSize) continue;
    TGoalRoom room;
    room.Entrance = e;
    room.Inward = inward;
    room.Inside.assign(std::size_t(Map.Cells()), 0);
    for (int c = 0; c < Map.Cells(); ++c) {
      room.Inside[std::size_t(c)] = c != e && !outside[std::size_t(c)];
    }
    room.Rank.assign(std::size_t(Map.Cells()), -1);
    if (!TOrder(Map, room, behind).Find()) continue;
    best = std::move(room);
    bestSize = size;
  }
  return best;
}

}  // namespace tw
