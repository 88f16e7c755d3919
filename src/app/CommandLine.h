// The game's own command-line options. Options with one dash are the toolkit's ("-platform",
// "-style") and pass through; ours have two.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tw {

struct TCommandLine {
  bool Help = false;
  bool Version = false;
  std::string Unknown;     // the first option of ours that is none; empty when all are known
  std::string Collection;  // a level collection to open: the first argument that is no option
  std::string List;        // --list FILE: the file's levels are listed, and no window shown
  std::string Solve;       // --solve FILE: the file's levels are solved, and no window shown
  std::string Moves;       // --moves FILE.wvr: a recording in the move notation, no window
  int Level = 0;           // --level N: only level N of the file (from 1); 0 for all
  double TimeLimit = -1;   // --time-limit S: seconds for each level; below 0 the hint's
  std::string Error;       // a value that is none ("--level x"), said with its option
};

TCommandLine ParseCommandLine(const std::vector<std::string>& Args);
std::string GameUsage();

// --list FILE: the file's levels on standard output; 0 when it could be read, else 1 with the
// reason on standard error.
int ListLevels(const std::string& File);

// --solve FILE: a line a level (SolveLine), no display needed; 0 when every level of the file
// was read, 1 when the file could not be or a level was refused (its line says why).
int SolveLevels(const TCommandLine& Options);

// --moves FILE.wvr: the recording's moves in the notation, played on game level --level N or
// else on the level it wins (DataDir holds the maps); 0 when every move could be made, 1 when
// not (the moves before are printed) or the file cannot be read, 2 for a level beyond the game's.
int PrintMoves(const TCommandLine& Options, const std::string& DataDir);

// Why no window can be shown (no display to show it on), or nothing when one can. Read from the
// environment's values, so that it can be asked before anything is written.
std::optional<std::string> MissingDisplay(const char* QtPlatform, const char* X11Display,
                                          const char* WaylandDisplay);

}  // namespace tw
