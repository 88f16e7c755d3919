/*
 * Reads the game's arguments into a TCommandLine and runs the modes that need no window: listing a
 * collection's levels, solving them, and printing a recording's moves. ParseCommandLine only
 * records what it finds, including errors and the first unknown option, and the mode functions
 * take their file names, level and time limit from that record. MissingDisplay checks the platform
 * and display variables before a window is opened. Each mode writes its results to stdout and its
 * errors to stderr, and returns the process's exit code.
 */
#include "CommandLine.h"

#include <cstdio>
#include <cstdlib>

#include "board/MapText.h"
#include "board/MoveNotation.h"
#include "collection/Collection.h"
#include "game/DataFiles.h"
#include "play/Replay.h"
#include "progress/LevelCodes.h"
#include "progress/RecordingFile.h"
#include "solve/SolveLine.h"
#include "support/FileUtil.h"

namespace tw {
namespace {

// A null pointer and an empty string both count as unset, so an exported but blank variable is
// treated like a missing one.
bool Empty(const char* S) {
  return !S || !*S;
}

// The toolkit's options that take the next argument as their value.
bool TakesValue(const std::string& A) {
  // These are skipped together with the argument after them, so a value such as the NAME in
  // "-style NAME" is never taken for the collection.
  static const char* const kOptions[] = {
      "-platform",   "-platformpluginpath", "-platformtheme", "-plugin",       "-qwindowgeometry",
      "-geometry",   "-qwindowicon",        "-icon",          "-qwindowtitle", "-title",
      "-style",      "-stylesheet",         "-session",       "-display",      "-name",
      "-fontengine", "-qmljsdebugger"};
  for (const char* o : kOptions) {
    if (A == o) return true;
  }
  return false;
}

}  // namespace

// Only the first positional argument becomes Collection, and after "--" every argument is
// positional. An empty argument counts as positional but leaves Collection empty, so the next one
// can still take it. A lone "-" matches no branch and is dropped.
TCommandLine ParseCommandLine(const std::vector<std::string>& Args) {
  TCommandLine c;
  bool options = true;
  for (std::size_t i = 0; i < Args.size(); ++i) {
    const std::string& a = Args[i];
    if (!options || a.empty() || a[0] != '-') {
      if (c.Collection.empty()) c.Collection = a;
      continue;
    }
    if (a == "--") {
      options = false;
    } else if (TakesValue(a)) {
      // Skips the value; when the option is last, i passes the end and the loop stops.
      ++i;
    } else if (a == "--help" || a == "-h") {
      c.Help = true;
    } else if (a == "--version") {
      c.Version = true;
    } else if (a == "--list" && i + 1 < Args.size() && c.List.empty()) {
      c.List = Args[++i];
    } else if (a == "--solve" && i + 1 < Args.size() && c.Solve.empty()) {
      c.Solve = Args[++i];
    } else if (a == "--moves" && i + 1 < Args.size() && c.Moves.empty()) {
      c.Moves = Args[++i];
    } else if (a == "--level" && i + 1 < Args.size()) {
      const std::string& v = Args[++i];
      char* end = nullptr;
      const long n = std::strtol(v.c_str(), &end, 10);
      // A non-empty *end rejects trailing text, so "3x" is an error while "3" gives level 3.
      if (v.empty() || *end || n < 1 || n > long(kMaxCollectionLevels)) {
        c.Error = "--level must be a level number from 1, not \"" + v + "\"";
      } else {
        c.Level = int(n);
      }
    } else if (a == "--time-limit" && i + 1 < Args.size()) {
      const std::string& v = Args[++i];
      char* end = nullptr;
      const double s = std::strtod(v.c_str(), &end);
      // !(s > 0) also rejects NaN, and the upper bound rejects "inf"; "0.5" is accepted.
      if (v.empty() || *end || !(s > 0) || s > 1e6) {
        c.Error = "--time-limit must be a number of seconds above 0, not \"" + v + "\"";
      } else {
        c.TimeLimit = s;
      }
    } else if (a.rfind("--", 0) == 0 && c.Unknown.empty()) {
      c.Unknown = a;
    }
  }
  return c;
}

std::string GameUsage() {
  return "Usage: tollywinder [options] [COLLECTION]\n"
         "Tollywinder, a box-pushing puzzle game: push every box onto a target.\n"
         "COLLECTION: a file of levels in the common notation (# $ . * @ +) to open.\n\n"
         "  --list FILE  list the levels of FILE, one a line (number, title, size and boxes,\n"
         "               or the reason it is refused), and exit: 0 when the file could be\n"
         "               read, 1 when not; no display is needed\n"
         "  --solve FILE [--level N] [--time-limit S]\n"
         "               solve the levels of FILE (or only level N), S seconds each at most\n"
         "               (60 by default), and print a line a level: N, title, \"solved\",\n"
         "               moves, pushes and the moves in the notation (l u r d a step,\n"
         "               L U R D a push), or N, title, \"unsolved\" and why; tab-separated,\n"
         "               no display needed; 0 when every level was read\n"
         "  --moves FILE.wvr [--level N]\n"
         "               print the moves of a recording in the notation, played on level N\n"
         "               of the game or else on the level they win; 0 when every move\n"
         "               could be made\n"
         "  --help     this text\n"
         "  --version  the version\n\n"
         "The toolkit's own options (-platform NAME, -style NAME, ...) are passed on to it.\n";
}

// Returns the reason a desktop display is missing, or nothing. Tracing the checks: "offscreen"
// gives nothing; "xcb" with only WAYLAND_DISPLAY set gives "DISPLAY is not set"; no platform with
// only WAYLAND_DISPLAY set gives nothing.
std::optional<std::string> MissingDisplay(const char* QtPlatform, const char* X11Display,
                                          const char* WaylandDisplay) {
  const std::string platform = Empty(QtPlatform) ? "" : QtPlatform;
  // A platform named outright (offscreen, vnc, eglfs, ...) needs no desktop display.
  const bool desktop =
      platform.empty() || platform.rfind("xcb", 0) == 0 || platform.rfind("wayland", 0) == 0;
  if (!desktop) return std::nullopt;
  const bool x11 = !Empty(X11Display), wayland = !Empty(WaylandDisplay);
  if (platform.rfind("xcb", 0) == 0 && !x11) return "DISPLAY is not set";
  if (platform.rfind("wayland", 0) == 0 && !wayland) return "WAYLAND_DISPLAY is not set";
  if (!x11 && !wayland) return "neither DISPLAY nor WAYLAND_DISPLAY is set";
  return std::nullopt;
}

// Returns 1 only when the file cannot be read or stdout cannot be flushed; levels refused inside
// the file still give 0.
int ListLevels(const std::string& File) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes = ReadFileBytes(File, kMaxCollectionBytes);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tollywinder: %s cannot be read: %s\n", File.c_str(), e.what());
    return 1;
  }
  const std::string text = ListCollection(
      ParseCollection(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int PrintMoves(const TCommandLine& Options, const std::string& DataDir) {
  // Level 0 means no --level was given; a level above the game's count is a usage error and
  // returns 2.
  if (Options.Level > kLevelCount) {
    std::fprintf(stderr, "tollywinder: --moves plays on a level of the game, from 1 to %d\n",
                 kLevelCount);
    return 2;
  }
  std::vector<std::uint8_t> keys;
  // Slot 0 stays empty so a level number indexes the vector directly.
  std::vector<TBoard> levels(std::size_t(kLevelCount) + 1);
  try {
    keys = ReadFileBytes(Options.Moves, kMaxRecordingBytes);
    for (int n = 1; n <= kLevelCount; ++n) {
      // If any one map fails to read, the whole command returns 1, even when --level names another
      // level.
      const auto map = ReadFileBytes(DataDir + data::LevelMap(n), 1 << 16);
      levels[std::size_t(n)] =
          ParseMap(std::string_view(reinterpret_cast<const char*>(map.data()), map.size()));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tollywinder: %s\n", e.what());
    return 1;
  }
  int level = Options.Level;
  // Without --level, the first game level on which the recording wins using exactly all its keys
  // is chosen.
  for (int n = 1; n <= kLevelCount && level == 0; ++n) {
    if (ReplayRecording(levels[std::size_t(n)], keys, false).WinsExactly(keys.size())) level = n;
  }
  if (level == 0) {
    std::fprintf(stderr, "tollywinder: %s wins none of the game's levels; give --level N\n",
                 Options.Moves.c_str());
    return 1;
  }
  const std::string text = FormatMoves(levels[std::size_t(level)], keys) + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) != 0) return 1;
  // With one letter per move, as this comparison assumes, a shorter text means FormatMoves stopped
  // at a move that could not be made. text.size() then counts the letters plus the newline, which
  // is that move's 1-based number: 10 keys and 6 letters give "move 7".
  if (text.size() - 1 < keys.size()) {
    std::fprintf(stderr, "tollywinder: %s: move %zu cannot be made on level %d\n",
                 Options.Moves.c_str(), text.size(), level);
    return 1;
  }
  return 0;
}

int SolveLevels(const TCommandLine& Options) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes = ReadFileBytes(Options.Solve, kMaxCollectionBytes);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tollywinder: %s cannot be read: %s\n", Options.Solve.c_str(), e.what());
    return 1;
  }
  const TCollection c =
      ParseCollection(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  TSolveOptions solve;
  // A TimeLimit of 0 means none was given, and the solver keeps its default budget.
  if (Options.TimeLimit > 0) solve.Budget.MaxSeconds = Options.TimeLimit;
  // Level numbers count refused levels too, so N must be checked against both lists.
  const std::size_t total = c.Levels.size() + c.Refused.size();
  if (Options.Level > 0 && std::size_t(Options.Level) > total) {
    std::fprintf(stderr, "tollywinder: %s has %zu levels, not %d\n", Options.Solve.c_str(), total,
                 Options.Level);
    return 1;
  }
  bool refused = false;
  // ForEachLevel passes either a parsed level or a refused one; a refused level prints its reason
  // and makes the exit code 1.
  ForEachLevel(c, [&](int N, const TCollectionLevel* L, const TRefusedLevel* R) {
    if (Options.Level > 0 && Options.Level != N) return;
    refused = refused || R;
    const std::string line =
        R ? RefusedLine(*R) : SolveLine(N, L->Title, CollectionBoard(*L), solve);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);  // a line as soon as its level is done
  });
  // Levels left unsolved still return 0; only a stdout error or a refused, selected level returns
  // 1.
  return std::ferror(stdout) || refused ? 1 : 0;
}

}  // namespace tw
