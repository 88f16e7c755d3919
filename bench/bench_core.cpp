// Costs of the core's hot paths: one key, one push, one undo, the replay of the longest
// shipped solution, one level start, the frame fill.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "TestUtil.h"
#include "board/MapText.h"
#include "game/Game.h"
#include "play/Replay.h"

using namespace tw;

namespace {

// A program folder with 32 x 32 textures and a full-size 32 x 20 map.
struct Folder {
  test::TempDir Dir;
  Folder() {
    Dir.Write("texture/wall.bmp", EncodeBmp(test::SolidBitmap24(32, 32, MakeColor(90, 60, 40))));
    Dir.Write("texture/cross.bmp", EncodeBmp(test::SolidBitmap24(32, 32, MakeColor(200, 0, 0))));
    Dir.Write("texture/box.bmp", EncodeBmp(test::SolidBitmap24(32, 32, MakeColor(150, 90, 40))));
    for (const char* n : {"wvL", "wvU", "wvR", "wvD"})
      Dir.Write(std::string("texture/") + n + ".bmp",
                EncodeBmp(test::SolidBitmap24(32, 32, MakeColor(0, 0, 255))));
    // Border walls; inside, 30 boxes with 30 targets and a long open row for the player.
    std::string map;
    int boxes = 0;
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 32; ++x) {
        char c = '0';
        if (x == 0 || y == 0 || x == 31 || y == 19)
          c = '1';
        else if (y == 1 && x == 1)
          c = '3';
        else if (y % 4 == 2 && x % 4 == 2 && boxes < 30)
          c = '2', ++boxes;
        else if (y % 4 == 3 && x % 4 == 2 && boxes <= 30)
          c = '4';
        map += c;
      }
      map += "\r\n";
    }
    Dir.Write("map/01.map", map);
  }
};

void BM_KeyStep(benchmark::State& state) {
  Folder f;
  TGame g(f.Dir.Dir(), {});
  g.CreateKeeper();
  g.StartLevel(1);
  // Walk right and left along the open row 1.
  std::uint16_t keys[2] = {vkRight, vkLeft};
  std::size_t i = 0;
  for (auto _ : state) {
    std::uint16_t k = keys[(i++ / 20) % 2];
    benchmark::DoNotOptimize(g.PlayKey(k));
    // Now and then a fresh recording, so that the history stays in the cache like a level's.
    if (g.Recording()->Size() >= 4096) g.ReplaceRecording({});
  }
}
BENCHMARK(BM_KeyStep);

void BM_KeyPush(benchmark::State& state) {
  Folder f;
  // A corridor: the player pushes the box 28 cells to the right, then the level starts again.
  f.Dir.Write("map/02.map",
              "11111111111111111111111111111111\n"
              "13200000000000000000000000000001\n"
              "11111111111111111111111111111111\n");
  TGame g(f.Dir.Dir(), {});
  g.CreateKeeper();
  g.StartLevel(2);
  std::int64_t pushes = 0;
  for (auto _ : state) {
    std::uint16_t k = vkRight;
    const TKeyResult r = g.PlayKey(k);
    if (!r.Moved) {
      state.PauseTiming();
      g.StartLevel(2);
      state.ResumeTiming();
    } else {
      ++pushes;
    }
  }
  state.counters["push_share"] = double(pushes) / double(state.iterations());
}
BENCHMARK(BM_KeyPush);

void BM_Undo(benchmark::State& state) {
  Folder f;
  TGame g(f.Dir.Dir(), {});
  g.CreateKeeper();
  g.StartLevel(1);
  // Moves made untimed in batches along the open row, then taken back one per iteration.
  int left = 0;
  for (auto _ : state) {
    if (left == 0) {
      state.PauseTiming();
      g.StartLevel(1);
      for (int i = 0; i < 1000; ++i) {
        std::uint16_t k = (i / 20) % 2 ? vkLeft : vkRight;
        g.PlayKey(k);
      }
      left = g.MoveCount();
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(g.Undo());
    --left;
  }
}
BENCHMARK(BM_Undo);

std::string ReadSource(const std::string& Path) {
  std::ifstream in(std::string(TW_SOURCE_DIR) + "/" + Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The judge's work on the longest shipped solution: the map read, every byte played.
void BM_ReplayLongestSolution(benchmark::State& state) {
  std::string map, moves;
  int level = 0;
  for (int k = 1; k <= 21; ++k) {
    std::string m = ReadSource("data/solutions/" + ZeroPad(k, 2) + ".wvr");
    if (m.size() > moves.size()) moves = std::move(m), level = k;
  }
  map = ReadSource("data/map/" + ZeroPad(level, 2) + ".map");
  const std::vector<std::uint8_t> bytes(moves.begin(), moves.end());
  for (auto _ : state) {
    const TReplayResult r = ReplayRecording(map, bytes, false);
    if (!r.WinsExactly(bytes.size())) state.SkipWithError("the solution does not win");
    benchmark::DoNotOptimize(r);
  }
  state.counters["level"] = level;
  state.counters["moves"] = double(bytes.size());
}
BENCHMARK(BM_ReplayLongestSolution)->Unit(benchmark::kMicrosecond);

void BM_LevelStart(benchmark::State& state) {
  Folder f;
  TGame g(f.Dir.Dir(), {});
  g.CreateKeeper();
  for (auto _ : state) {
    g.StartLevel(1);
    benchmark::DoNotOptimize(g.Frame().Bits());
  }
  state.counters["boxes"] = double(g.Boxes().size());
}
BENCHMARK(BM_LevelStart)->Unit(benchmark::kMicrosecond);

void BM_FrameFill(benchmark::State& state) {
  TFrameBuffer frame;
  for (auto _ : state) {
    frame.Fill(FloorColor);
    benchmark::DoNotOptimize(frame.Bits());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFrameBytes));
}
BENCHMARK(BM_FrameFill)->Unit(benchmark::kMicrosecond);

void BM_Memset(benchmark::State& state) {
  std::vector<std::uint8_t> bytes(kFrameBytes);
  for (auto _ : state) {
    std::memset(bytes.data(), 0xB6, bytes.size());
    benchmark::DoNotOptimize(bytes.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFrameBytes));
}
BENCHMARK(BM_Memset)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
