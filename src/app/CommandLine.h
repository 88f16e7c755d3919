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
  std::string Unknown;  // the first option of ours that is none; empty when all are known
  std::string Collection;  // a level collection to open: the first argument that is no option
};

TCommandLine ParseCommandLine(const std::vector<std::string>& Args);
std::string GameUsage();

// Why no window can be shown (no display to show it on), or nothing when one can. Read from the
// environment's values, so that it can be asked before anything is written.
std::optional<std::string> MissingDisplay(const char* QtPlatform, const char* X11Display,
                                          const char* WaylandDisplay);

}  // namespace tw
