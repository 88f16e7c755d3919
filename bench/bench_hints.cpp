// Time and peak memory of a hint: from the start of each level and from three positions
// midway through its committed solution (a quarter, half and three quarters of its moves),
// then the proofs for the lost positions of the tests and a few on the levels.
//   tw_bench_hints [DATA_DIR]
#include <chrono>
#include <cstdio>
#include <string>

#include "HintPositions.h"
#include "board/MapText.h"
#include "play/Play.h"
#include "solve/Hint.h"
#include "support/FileUtil.h"

using namespace tw;

namespace {

double Report(const char* Name, const char* Where, const THintRequest& Request) {
  const auto t0 = std::chrono::steady_clock::now();
  const THint h = FindHint(Request);
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const char* kind = h.Kind == THintKind::Push     ? (h.Optimal ? "push*" : "push")
                     : h.Kind == THintKind::Lost   ? "lost"
                     : h.Kind == THintKind::Solved ? "solved"
                                                   : "no answer";
  std::printf("%-10s %-6s %-9s %6d %10zu %9.1f %8.3f\n", Name, Where, kind, h.TakeBack, h.Expanded,
              double(h.PeakBytes) / (1 << 20), secs);
  return secs;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string data = argc > 1 ? argv[1] : TW_SOURCE_DIR "/data";
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("%-10s %-6s %-9s %6s %10s %9s %8s\n", "level", "from", "hint", "back", "expanded",
              "peak MiB", "seconds");
  double worst[2] = {0, 0};  // levels 1-19, 20-21
  for (int level = 1; level <= 21; ++level) {
    char name[8];
    std::snprintf(name, sizeof name, "%02d", level);
    const auto map = ReadFileBytes(data + "/map/" + name + ".map", 1 << 16);
    const auto keys = ReadFileBytes(data + "/solutions/" + name + ".wvr", 1 << 16);
    TPlay play(ParseMap(std::string_view(reinterpret_cast<const char*>(map.data()), map.size())));
    const std::size_t n = keys.size();
    const std::size_t stops[] = {0, n / 4, n / 2, 3 * n / 4};
    const char* where[] = {"start", "1/4", "1/2", "3/4"};
    std::size_t done = 0;
    for (int k = 0; k < 4; ++k) {
      while (done < stops[k]) play.Play(keys[done++]);
      const double s = Report(name, where[k], {play.Position(), play.PositionsBeforePushes(), {}});
      double& w = worst[level <= 19 ? 0 : 1];
      w = std::max(w, s);
    }
  }
  double lost = 0;
  for (const THintCase& c : HintCases()) {
    if (c.Expect != THintKind::Lost) continue;
    TPlay play(ParseMap(c.Map));
    for (const char m : std::string(c.Moves)) play.Play(KeyOfLetter(m));
    lost =
        std::max(lost, Report(c.Name, "test", {play.Position(), play.PositionsBeforePushes(), {}}));
  }
  // Lost on the levels themselves, by a few early moves that no mark shows: the proof, then the
  // take-back search over the positions before.
  const struct {
    int Level;
    const char* Moves;
  } onLevels[] = {{15, "URRR"}, {18, "R"}, {18, "DRLUR"}, {21, "RRRRDRU"}};
  for (const auto& c : onLevels) {
    char name[16];
    std::snprintf(name, sizeof name, "%02d %s", c.Level, c.Moves);
    char file[8];
    std::snprintf(file, sizeof file, "%02d", c.Level);
    const auto map = ReadFileBytes(data + "/map/" + file + ".map", 1 << 16);
    TPlay play(ParseMap(std::string_view(reinterpret_cast<const char*>(map.data()), map.size())));
    for (const char m : std::string(c.Moves)) play.Play(KeyOfLetter(m));
    lost =
        std::max(lost, Report(name, "level", {play.Position(), play.PositionsBeforePushes(), {}}));
  }
  std::printf("slowest hint: levels 1-19 %.3f s, levels 20-21 %.3f s, lost positions %.3f s\n",
              worst[0], worst[1], lost);
}
