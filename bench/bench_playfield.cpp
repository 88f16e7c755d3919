// Repaint costs of the playfield widget, offscreen: the whole field, and after one move.
#include <benchmark/benchmark.h>

#include "QtBenchmarkMain.h"

#include <QApplication>
#include <cstdlib>

#include "PlayfieldWidget.h"
#include "TestUtil.h"

using namespace tw;

namespace {

// Implements IGameView so the game's frame and invalidation calls reach the widget, and collects
// the invalidated rectangles in Dirty so a move's repaint can be limited to them.
struct Scene : IGameView {
  test::TempDir Dir;
  PlayfieldWidget Widget;
  std::unique_ptr<TGame> Game;
  QRegion Dirty;
  QImage Target;  // what a backing store would receive

  Scene() {
    Dir.Write("texture/wall.bmp", EncodeBmp(test::SolidBitmap24(32, 32, MakeColor(90, 60, 40))));
    Dir.Write("texture/cross.bmp", EncodeBmp(test::SolidBitmap24(32, 32, MakeColor(200, 0, 0))));
    // The box texture has a two-pixel floor-coloured band along its top and left edges.
    Dir.Write("texture/box.bmp", EncodeBmp(test::MakeBitmap24(32, 32, [](int x, int y) {
                return (x < 2 || y < 2) ? FloorColor : MakeColor(150, 90, 40);
              })));
    for (const char* n : {"wvL", "wvU", "wvR", "wvD"})
      Dir.Write(std::string("texture/") + n + ".bmp",
                EncodeBmp(test::MakeBitmap24(32, 32, [](int x, int) {
                  return x < 4 ? MaskMagenta : MakeColor(0, 0, 255);
                })));
    std::string map;
    int boxes = 0;
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 32; ++x) {
        char c = (x == 0 || y == 0 || x == 31 || y == 19) ? '1' : '0';
        if (y == 1 && x == 1) c = '3';
        // Boxes go on every third cell where both coordinates are 2 mod 3, capped at 30. Rows 2, 5
        // and 8 each hold ten (columns 2 to 29), so only those rows get boxes. Row 1 stays open
        // for the player, who starts at (1, 1).
        if (y % 3 == 2 && x % 3 == 2 && boxes < 30) c = '2', ++boxes;
        map += c;
      }
      map += "\n";
    }
    Dir.Write("map/01.map", map);
    TGameServices s;
    s.View = this;
    s.ImageTop = 0;
    Game = std::make_unique<TGame>(Dir.Dir(), s);
    Widget.SetGame(Game.get());
    Game->PaintFloor();
    Game->CreateKeeper();
    Game->StartLevel(1);
    Target = QImage(kFrameWidth, kFrameHeight, QImage::Format_RGB32);
    // One full render before any timing, so each benchmark starts from a painted target.
    Widget.render(&Target);
  }
  ~Scene() override {
    // Game is declared after Widget, so it would be destroyed first. Detaching it here keeps the
    // widget from holding a pointer to a destroyed game.
    Widget.SetGame(nullptr);
    Game.reset();
  }
  void FrameChanged() override { Widget.FrameChanged(); }
  void InvalidateRect(const TRect& r) override {
    Dirty += QRect(r.Left, r.Top, r.Width, r.Height);
    Widget.InvalidateFigureRect(r);
  }
};

void BM_FullRepaint(benchmark::State& state) {
  Scene s;
  for (auto _ : state) s.Widget.render(&s.Target);
  state.counters["boxes"] = double(s.Game->Boxes().size());
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);

void BM_MoveRepaint(benchmark::State& state) {
  Scene s;
  // Right and left alternate on each iteration, so the player steps back and forth along the open
  // row 1.
  std::uint16_t keys[2] = {vkRight, vkLeft};
  std::size_t i = 0;
  double pixels = 0;
  for (auto _ : state) {
    s.Dirty = QRegion();
    std::uint16_t k = keys[i++ % 2];
    s.Game->PlayKey(k);
    // Only the dirty region is rendered, at its bounding box's top-left. The pixel total adds each
    // dirty rectangle's area, and px_per_move averages it per iteration.
    s.Widget.render(&s.Target, s.Dirty.boundingRect().topLeft(), s.Dirty);
    for (const QRect& r : s.Dirty) pixels += double(r.width()) * r.height();
  }
  state.counters["px_per_move"] = pixels / double(state.iterations());
}
BENCHMARK(BM_MoveRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

TW_QT_BENCHMARK_MAIN()
