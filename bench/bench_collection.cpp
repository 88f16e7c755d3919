// A collection of 1,000 levels, made from our own 21 maps turned and mirrored: the time from
// its text to the first screen of its window (read, listed, painted), and the memory it adds.
//   tw_bench_collection [DATA_DIR] [RUNS]
#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <fstream>
#include <string>

#include "CollectionWindow.h"
#include "board/MapText.h"
#include "collection/Collection.h"
#include "support/FileUtil.h"

using namespace tw;

namespace {

// Resident memory in MiB, as the kernel counts it.
double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// The eight ways to turn and mirror a level.
std::vector<std::string> Turned(const std::vector<std::string>& Rows, int Way) {
  const int h = int(Rows.size());
  int w = 0;
  for (const auto& r : Rows) w = std::max(w, int(r.size()));
  auto at = [&](int X, int Y) {
    return X < int(Rows[std::size_t(Y)].size()) ? Rows[std::size_t(Y)][std::size_t(X)] : ' ';
  };
  const bool swap = Way & 4;
  std::vector<std::string> out(std::size_t(swap ? w : h),
                               std::string(std::size_t(swap ? h : w), ' '));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int tx = (Way & 1) ? w - 1 - x : x, ty = (Way & 2) ? h - 1 - y : y;
      if (swap) std::swap(tx, ty);
      out[std::size_t(ty)][std::size_t(tx)] = at(x, y);
    }
  }
  for (auto& r : out) r.erase(r.find_last_not_of(' ') + 1);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  const std::string data = argc > 1 ? argv[1] : TW_SOURCE_DIR "/data";
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  std::string text;
  for (int n = 0; n < 1000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/map/%02d.map", n % 21 + 1);
    const auto map = ReadFileBytes(data + name, 1 << 16);
    const TCollectionLevel level = LevelOfBoard(
        ParseMap(std::string_view(reinterpret_cast<const char*>(map.data()), map.size())),
        "Level " + std::to_string(n + 1));
    const TCollectionLevel turned{level.Title, Turned(level.Rows, (n / 21) % 8)};
    text += (turned.Width() <= kCollectionMaxWidth && turned.Height() <= kCollectionMaxHeight
                 ? FormatLevel(turned)
                 : FormatLevel(level)) +
            "\n";
  }
  const double before = ResidentMiB();
  double best = 1e9, worst = 0;
  std::size_t levels = 0;
  // The game's own tiles, as the window draws the pictures with them.
  const TLevelTiles tiles = TLevelTiles::Load(std::string(TW_SOURCE_DIR) + "/data/");
  for (int run = 0; run < runs; ++run) {
    QElapsedTimer t;
    t.start();
    const TCollection c = ParseCollection(text);
    const TCollectionProgress progress;
    TCollectionWindow window(nullptr, "bench.txt", c, progress, 0, tiles);
    window.show();
    // The first screen: laid out and painted.
    QApplication::processEvents();
    window.repaint();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    best = std::min(best, ms);
    worst = std::max(worst, ms);
    levels = c.Levels.size();
    if (run == 0) {
      std::printf("%zu levels (%zu bytes of text), %zu refused\n", c.Levels.size(), text.size(),
                  c.Refused.size());
      std::printf("memory with the collection open: %.1f MiB more than before it\n",
                  ResidentMiB() - before);
    }
  }
  std::printf("text to the first screen of the list, %d runs: best %.1f ms, worst %.1f ms\n", runs,
              best, worst);
  return levels == 1000 ? 0 : 1;
}
