// The searches behind the mouse on the largest shipped level (most cells to walk to): a walk to the
// farthest free cell, and a box taken to the farthest cell it can reach.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>

#include "board/MapText.h"
#include "board/Paths.h"

using namespace tw;

namespace {

struct TLargest {
  int Level = 0;
  TBoard Board;
  TCellPos FarCell, Box, BoxGoal, NoWay;
};

std::string ReadMap(int Level) {
  std::ifstream in(std::string(TW_SOURCE_DIR) + "/data/map/" + ZeroPad(Level, 2) + ".map");
  return {std::istreambuf_iterator<char>(in), {}};
}

const TLargest& Largest() {
  static const TLargest kLargest = [] {
    TLargest l;
    int most = -1;
    for (int level = 1; level <= 21; ++level) {
      const TBoard b = ParseMap(ReadMap(level));
      int free = 0;  // the cells the player can walk to: the inside of the level
      for (int x = 0; x < kGridCols; ++x) {
        for (int y = 0; y < kGridRows; ++y) free += WalkPath(b, {x, y}).has_value();
      }
      if (free > most) most = free, l.Level = level, l.Board = b;
    }
    // The free cell whose walk is longest, and the box cell farthest (in keys) from box 0.
    std::size_t longest = 0, farthest = 0;
    l.Box = l.Board.Boxes().at(0);
    for (int x = 0; x < kGridCols; ++x) {
      for (int y = 0; y < kGridRows; ++y) {
        if (auto w = WalkPath(l.Board, {x, y}); w && w->size() >= longest) {
          longest = w->size(), l.FarCell = {x, y};
        }
      }
    }
    for (int x = 0; x < kGridCols; x += 2) {
      for (int y = 0; y < kGridRows; y += 2) {
        if (auto p = BoxPath(l.Board, l.Box, {x, y}); p && p->size() >= farthest) {
          farthest = p->size(), l.BoxGoal = {x, y};
        }
      }
    }
    // A cell the player reaches and the box never does: the search must exhaust every state.
    const std::vector<bool> dead = DeadSquares(l.Board);
    for (int x = 0; x < kGridCols; ++x) {
      for (int y = 0; y < kGridRows; ++y) {
        if (dead[std::size_t(CellIndex(x, y))] && WalkPath(l.Board, {x, y})) l.NoWay = {x, y};
      }
    }
    return l;
  }();
  return kLargest;
}

void BM_WalkPath(benchmark::State& State) {
  const TLargest& l = Largest();
  for (auto _ : State) benchmark::DoNotOptimize(WalkPath(l.Board, l.FarCell));
  State.SetLabel("level " + std::to_string(l.Level));
}
BENCHMARK(BM_WalkPath)->Unit(benchmark::kMicrosecond);

void BM_BoxPath(benchmark::State& State) {
  const TLargest& l = Largest();
  std::size_t keys = 0;
  for (auto _ : State) {
    const auto p = BoxPath(l.Board, l.Box, l.BoxGoal);
    keys = p ? p->size() : 0;
    benchmark::DoNotOptimize(p);
  }
  State.SetLabel("level " + std::to_string(l.Level) + ", " + std::to_string(keys) + " keys");
}
BENCHMARK(BM_BoxPath)->Unit(benchmark::kMillisecond);

void BM_BoxPathNoWay(benchmark::State& State) {
  const TLargest& l = Largest();
  for (auto _ : State) benchmark::DoNotOptimize(BoxPath(l.Board, l.Box, l.NoWay));
  State.SetLabel("level " + std::to_string(l.Level) + ", every state searched");
}
BENCHMARK(BM_BoxPathNoWay)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
