/*
 * Splits the level into rooms that each hold as many boxes as targets. Cells that are not in a
 * one-wide passage, or that hold a box or a target, are flooded into areas, and the runs of free
 * passage cells between them become corridors, each listing the areas it touches. Areas that do
 * not balance are joined by union-find across corridors, shortest corridor first, until every
 * group balances. The result lists each group with boxes as a room, adding any corridor whose ends
 * all lie in it, and is empty when there are fewer than two areas, a group stays unbalanced, or
 * fewer than two rooms hold boxes.
 */
#include "solve/Rooms.h"

#include <algorithm>
#include <numeric>

namespace tw {
namespace {

// A cell counts as a corridor cell when it has walls on both sides along either axis.
bool Corridor(const TLevelMap& Map, int C) {
  return Map.Tunnel(C, 0) || Map.Tunnel(C, 1);
}

// Path halving: each step points A at its grandparent, which keeps the chains short.
int Root(std::vector<int>& Parent, int A) {
  while (Parent[std::size_t(A)] != A)
    A = Parent[std::size_t(A)] = Parent[std::size_t(Parent[std::size_t(A)])];
  return A;
}

}  // namespace

std::vector<std::vector<int>> BoxRooms(const TLevelMap& Map,
                                       const std::vector<std::uint8_t>& Boxes) {
  const int n = Map.Cells();
  std::vector<int> area(std::size_t(n), -1);
  // A box or a target in a passage cell makes that cell part of an area, so it breaks the passage
  // it sits in.
  auto open = [&](int C) { return !Corridor(Map, C) || Boxes[std::size_t(C)] || Map.Target(C); };
  // Areas: cells joined without passing a free corridor cell.
  int areas = 0;
  std::vector<int> queue;
  for (int c = 0; c < n; ++c) {
    if (area[std::size_t(c)] >= 0 || !open(c)) continue;
    area[std::size_t(c)] = areas;
    queue.assign(1, c);
    for (std::size_t q = 0; q < queue.size(); ++q) {
      for (const int m : Map.Neighbours(queue[q])) {
        if (m < 0 || area[std::size_t(m)] >= 0 || !open(m)) continue;
        area[std::size_t(m)] = areas;
        queue.push_back(m);
      }
    }
    ++areas;
  }
  // With a single area there is nothing to split.
  if (areas < 2) return {};
  // Corridors: runs of free corridor cells, with the areas at their ends.
  struct TCorridor {
    std::vector<int> Ends;
    std::vector<int> Cells;
  };
  std::vector<TCorridor> corridors;
  std::vector<std::uint8_t> seen(std::size_t(n), 0);
  for (int c = 0; c < n; ++c) {
    // A cell with no area is always a free corridor cell, so this flood gathers one run of them.
    if (area[std::size_t(c)] >= 0 || seen[std::size_t(c)]) continue;
    TCorridor corridor;
    seen[std::size_t(c)] = 1;
    queue.assign(1, c);
    for (std::size_t q = 0; q < queue.size(); ++q) {
      for (const int m : Map.Neighbours(queue[q])) {
        if (m < 0) continue;
        if (area[std::size_t(m)] >= 0) {
          // An area is recorded once for each neighbouring area cell, so Ends can repeat an area;
          // the merge loop skips such pairs because their roots match.
          corridor.Ends.push_back(area[std::size_t(m)]);
        } else if (!seen[std::size_t(m)]) {
          seen[std::size_t(m)] = 1;
          queue.push_back(m);
        }
      }
    }
    corridor.Cells = queue;
    corridors.push_back(std::move(corridor));
  }
  // Sorting shortest first makes each merge cross the shortest corridor still available, and the
  // stable sort keeps ties in cell order.
  std::stable_sort(corridors.begin(), corridors.end(), [](const TCorridor& A, const TCorridor& B) {
    return A.Cells.size() < B.Cells.size();
  });
  std::vector<int> boxes(static_cast<std::size_t>(areas), 0);
  std::vector<int> targets(static_cast<std::size_t>(areas), 0);
  for (int c = 0; c < n; ++c) {
    if (area[std::size_t(c)] < 0) continue;
    boxes[std::size_t(area[std::size_t(c)])] += Boxes[std::size_t(c)] ? 1 : 0;
    targets[std::size_t(area[std::size_t(c)])] += Map.Target(c) ? 1 : 0;
  }
  // An area that does not balance joins its neighbour across the shortest corridor, until
  // every room does: a room's own narrow places are shorter than the doors between rooms.
  std::vector<int> parent(static_cast<std::size_t>(areas));
  std::iota(parent.begin(), parent.end(), 0);
  auto balanced = [&](int R) { return boxes[std::size_t(R)] == targets[std::size_t(R)]; };
  // Every merge restarts the scan from the shortest corridor, so there is one merge per pass; the
  // loop ends because each merge removes one root.
  for (bool changed = true; changed;) {
    changed = false;
    for (const TCorridor& k : corridors) {
      for (std::size_t i = 0; i < k.Ends.size() && !changed; ++i) {
        for (std::size_t j = 0; j < k.Ends.size() && !changed; ++j) {
          const int r = Root(parent, k.Ends[i]), s = Root(parent, k.Ends[j]);
          // Only one side has to be unbalanced: an area with two boxes and one target joins a
          // neighbour with no boxes and one target, making two and two.
          if (r == s || (balanced(r) && balanced(s))) continue;
          parent[std::size_t(s)] = r;
          boxes[std::size_t(r)] += boxes[std::size_t(s)];
          targets[std::size_t(r)] += targets[std::size_t(s)];
          changed = true;
        }
      }
      if (changed) break;
    }
  }
  std::vector<int> room(static_cast<std::size_t>(areas), -1);
  std::vector<std::vector<int>> rooms;
  for (int a = 0; a < areas; ++a) {
    const int r = Root(parent, a);
    // No corridor is left to join this group to anything, so the level cannot be split at all.
    if (boxes[std::size_t(r)] != targets[std::size_t(r)]) return {};  // nothing left to join
    // A balanced group with no boxes becomes no room, so its cells belong to none.
    if (boxes[std::size_t(r)] == 0) continue;
    if (room[std::size_t(r)] < 0) {
      room[std::size_t(r)] = int(rooms.size());
      rooms.emplace_back();
    }
  }
  if (rooms.size() < 2) return {};
  for (int c = 0; c < n; ++c) {
    if (area[std::size_t(c)] < 0) continue;
    const int r = room[std::size_t(Root(parent, area[std::size_t(c)]))];
    if (r >= 0) rooms[std::size_t(r)].push_back(c);
  }
  // A corridor within one room (all its ends there) is the room's; one between rooms is no
  // room's: no box goes through it.
  for (const TCorridor& k : corridors) {
    int r = -1;
    bool one = true;
    for (const int e : k.Ends) {
      const int q = room[std::size_t(Root(parent, e))];
      one = one && (r < 0 || q == r);
      r = q;
    }
    // The corridor's cells are added after the room's area cells, shortest corridor first.
    if (one && r >= 0)
      rooms[std::size_t(r)].insert(rooms[std::size_t(r)].end(), k.Cells.begin(), k.Cells.end());
  }
  return rooms;
}

}  // namespace tw
