// The solver over sets of levels: each level solved in a process of its own, so that the peak
// memory it reports is the whole process's.
//   tw_bench_solver [--time-limit S] FILE...
// FILE: a map of the game (NN.map) or a collection. Prints a line a level, then for each file:
// levels solved within the limit, median and worst time, most states expanded, largest peak.
// bench/solver.sh runs it over the committed sets.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/MapText.h"
#include "collection/Collection.h"
#include "solve/Solver.h"
#include "support/FileUtil.h"

using namespace tw;

namespace {

struct TLine {
  int Verdict = -1;
  double Seconds = 0;
  std::size_t Expanded = 0, SearchBytes = 0;
  int Moves = 0, Pushes = 0, Rooms = 0;
};

struct TLevel {
  std::string Title;
  TBoard Board;
  int Boxes = 0;
};

std::vector<TLevel> Levels(const std::string& File) {
  const auto bytes = ReadFileBytes(File, kMaxCollectionBytes);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::vector<TLevel> out;
  if (File.size() > 4 && File.compare(File.size() - 4, 4, ".map") == 0) {
    TBoard b = ParseMap(text);
    const int boxes = int(b.Boxes().size());
    out.push_back({File.substr(File.find_last_of('/') + 1), std::move(b), boxes});
    return out;
  }
  for (const TCollectionLevel& l : ParseCollection(text).Levels)
    out.push_back({l.Title, CollectionBoard(l), l.Boxes()});
  return out;
}

// Solves in a child; its line comes back through a pipe, its peak memory from wait4.
TLine Measure(const TBoard& Board, double Limit, long& PeakKiB) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    TSolveOptions o;
    o.Budget.MaxSeconds = Limit;
    const auto t0 = std::chrono::steady_clock::now();
    const TSolveResult r = Solve(Board, o);
    TLine line;
    line.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    line.Verdict = int(r.Verdict);
    line.Expanded = r.Expanded;
    line.SearchBytes = r.PeakBytes;
    line.Moves = int(r.Keys.size());
    line.Pushes = r.Pushes;
    line.Rooms = r.Rooms;
    const ssize_t n = write(fds[1], &line, sizeof line);
    _exit(n == ssize_t(sizeof line) ? 0 : 1);
  }
  close(fds[1]);
  TLine line;
  if (read(fds[0], &line, sizeof line) != ssize_t(sizeof line)) line.Verdict = -1;
  close(fds[0]);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  PeakKiB = usage.ru_maxrss;
  return line;
}

const char* VerdictName(int V) {
  switch (V) {
    case int(TVerdict::Solved):
      return "solved";
    case int(TVerdict::Unsolvable):
      return "unsolvable";
    case int(TVerdict::OutOfBudget):
      return "no answer";
    default:
      return "failed";
  }
}

}  // namespace

int main(int argc, char** argv) {
  double limit = 10;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--time-limit") == 0 && i + 1 < argc) {
      limit = std::atof(argv[++i]);
    } else {
      files.push_back(argv[i]);
    }
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("%-34s %5s %-10s %8s %10s %8s %8s %6s %6s %5s\n", "level", "boxes", "verdict",
              "seconds", "expanded", "srch MiB", "proc MiB", "moves", "pushes", "rooms");
  struct TSum {
    std::string File;
    int Levels = 0, Solved = 0;
    std::vector<double> Times;
    std::size_t Expanded = 0;
    long PeakKiB = 0;
  };
  std::vector<TSum> sums;
  for (const std::string& file : files) {
    TSum sum;
    sum.File = file;
    for (const TLevel& level : Levels(file)) {
      long peak = 0;
      const TLine l = Measure(level.Board, limit, peak);
      std::printf("%-34.34s %5d %-10s %8.3f %10zu %8.1f %8.1f %6d %6d %5d\n", level.Title.c_str(),
                  level.Boxes, VerdictName(l.Verdict), l.Seconds, l.Expanded,
                  double(l.SearchBytes) / (1 << 20), double(peak) / 1024, l.Moves, l.Pushes,
                  l.Rooms);
      ++sum.Levels;
      sum.Solved += l.Verdict == int(TVerdict::Solved) && l.Seconds <= limit ? 1 : 0;
      sum.Times.push_back(l.Seconds);
      sum.Expanded = std::max(sum.Expanded, l.Expanded);
      sum.PeakKiB = std::max(sum.PeakKiB, peak);
    }
    sums.push_back(std::move(sum));
  }
  for (TSum& s : sums) {
    if (s.Times.empty()) continue;
    std::sort(s.Times.begin(), s.Times.end());
    std::printf(
        "%s: %d of %d solved within %.0f s; median %.3f s, worst %.3f s; most expanded "
        "%zu; largest process %.1f MiB\n",
        s.File.c_str(), s.Solved, s.Levels, limit, s.Times[s.Times.size() / 2], s.Times.back(),
        s.Expanded, double(s.PeakKiB) / 1024);
  }
}
