/*
 * Entry point: it parses the arguments after the program name and answers the options that need no
 * window in a fixed order (unknown option, help, version, bad value, list, solve, moves),
 * returning their exit status. Only then does it check for a display and a settings folder before
 * handing over to RunProgram. Usage errors end with 2 and a missing display, home or folder with
 * 1.
 */
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CommandLine.h"
#include "Environment.h"
#include "Program.h"

int main(int argc, char* argv[]) {
  // With argc 0 both ends are argv itself, so the range is empty and nothing past the array is
  // read.
  const tw::TCommandLine options =
      tw::ParseCommandLine({argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0)});
  // Checked before Help, so "--help --bogus" prints the usage to standard error and exits 2 rather
  // than 0.
  if (!options.Unknown.empty()) {
    std::fprintf(stderr, "tollywinder: unknown option %s\n\n%s", options.Unknown.c_str(),
                 tw::GameUsage().c_str());
    return 2;
  }
  if (options.Help) {
    std::fputs(tw::GameUsage().c_str(), stdout);
    return 0;
  }
  if (options.Version) {
    std::printf("tollywinder %s\n", TW_VERSION);
    return 0;
  }
  if (!options.Error.empty()) {
    std::fprintf(stderr, "tollywinder: %s\n", options.Error.c_str());
    return 2;
  }
  // List and Solve return before any folder is chosen, so they work without HOME.
  if (!options.List.empty()) return tw::ListLevels(options.List);
  if (!options.Solve.empty()) return tw::SolveLevels(options);
  const auto folders =
      tw::ChooseFolders(tw::ProbeFolders(tw::ProgramFolder(argc > 0 ? argv[0] : nullptr)));
  // Moves needs the maps but no display, so it runs before the display check; with no folders it
  // gets an empty data path.
  if (!options.Moves.empty()) return tw::PrintMoves(options, folders ? folders->Data : "");
  // Said before anything is written: without a display the toolkit would abort after the
  // settings file was made.
  if (const auto why = tw::MissingDisplay(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                                          std::getenv("WAYLAND_DISPLAY"))) {
    std::fprintf(stderr, "tollywinder: there is no display to show the game on (%s)\n",
                 why->c_str());
    return 1;
  }
  if (!folders) {
    std::fputs("tollywinder: there is no home folder to keep the settings in (HOME is not set)\n",
               stderr);
    return 1;
  }
  std::string error;
  // A portable folder set is used as found; only the others are created, and a failure leaves its
  // reason in error.
  if (!folders->Portable && !tw::MakeWritableFolders(*folders, error)) {
    std::fprintf(stderr, "tollywinder: %s\n", error.c_str());
    return 1;
  }
  return tw::RunProgram(argc, argv, *folders);
}
