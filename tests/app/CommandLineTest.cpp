// The programs' own options, and the start without a display.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "CommandLine.h"
#include "TestUtil.h"

using namespace tw;

namespace {

TEST(CommandLine, OursHaveTwoDashesTheToolkitsPassThrough) {
  const struct {
    std::vector<std::string> Args;
    bool Help, Version;
    const char* Unknown;
    // The default lets most cases leave out the collection, which must then come out as an empty
    // string.
    const char* Collection = "";
  } cases[] = {
      {{}, false, false, ""},
      {{"--help"}, true, false, ""},
      {{"-h"}, true, false, ""},
      {{"--version"}, false, true, ""},
      {{"-platform", "offscreen", "-style", "fusion"}, false, false, ""},
      {{"--bogus", "--help", "--other"}, true, false, "--bogus"},
      // A level collection: the first argument that is neither an option nor an option's value.
      {{"-platform", "offscreen", "levels.txt", "more.txt"}, false, false, "", "levels.txt"},
      {{"--", "--levels.txt"}, false, false, "", "--levels.txt"},
      {{"--list"}, false, false, "--list"},  // no file named
  };
  // Each case parses on its own, so every field is checked against a fresh result, including the
  // empty defaults.
  for (const auto& c : cases) {
    const TCommandLine l = ParseCommandLine(c.Args);
    EXPECT_EQ(l.Help, c.Help);
    EXPECT_EQ(l.Version, c.Version);
    EXPECT_EQ(l.Unknown, c.Unknown);
    EXPECT_EQ(l.Collection, c.Collection);
  }
}

TEST(CommandLine, ADisplayIsNeededUnlessAPlatformOfItsOwnIsNamed) {
  const struct {
    const char *Platform, *X11, *Wayland;
    bool Missing;
  } cases[] = {
      {nullptr, nullptr, nullptr, true},      {"", "", "", true},
      {nullptr, ":0", nullptr, false},        {nullptr, nullptr, "wayland-0", false},
      {"xcb", nullptr, "wayland-0", true},    {"wayland", ":0", nullptr, true},
      {"offscreen", nullptr, nullptr, false},
  };
  for (const auto& c : cases) {
    // has_value() is the whole verdict here. Empty strings count as unset, a named platform must
    // match the display variable that is set, and offscreen needs neither variable.
    EXPECT_EQ(MissingDisplay(c.Platform, c.X11, c.Wayland).has_value(), c.Missing)
        << (c.Platform ? c.Platform : "-") << " " << (c.X11 ? c.X11 : "-");
  }
}

// Runs a command; its exit status and standard output.
std::pair<int, std::string> RunCommand(const std::string& Command) {
  std::string out;
  // Standard error is thrown away, so only standard output is compared.
  FILE* p = ::popen((Command + " 2>/dev/null").c_str(), "r");
  if (!p) return {-1, out};
  char buf[512];
  while (const std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  const int status = ::pclose(p);
  // Any end other than a normal exit, such as a signal, is reported as -1, the same as a failed
  // popen.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(CommandLine, TheProgramsAnswerTheirOptionsAndTheGameWritesNothingWithoutADisplay) {
  const std::string game = std::string(TW_BIN_DIR) + "/tollywinder";
  const std::string server = std::string(TW_BIN_DIR) + "/tollywinder-server";
  // The version line is compared exactly, trailing newline included.
  EXPECT_EQ(RunCommand(game + " --version"), std::make_pair(0, std::string("tollywinder 1.3\n")));
  EXPECT_EQ(RunCommand(game + " --help").first, 0);
  EXPECT_NE(RunCommand(game + " --help").second.find("--version"), std::string::npos);
  // An unknown option ends with exit status 2, apart from the help and version paths.
  EXPECT_EQ(RunCommand(game + " --bogus").first, 2);
  // The server binary is checked only when it was built.
  if (std::filesystem::exists(server)) {
    EXPECT_EQ(RunCommand(server + " --version"),
              std::make_pair(0, std::string("tollywinder-server 1.3\n")));
  }

  // A copy in a folder of its own: portable, it would write its settings there.
  test::TempDir d;
  std::filesystem::copy_file(game, d.File("tollywinder"));
  const auto [status, out] =
      RunCommand("env -i PATH=/usr/bin:/bin HOME=" + d.Dir() + " " + d.File("tollywinder"));
  EXPECT_EQ(status, 1);
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(d.Dir())) {
    left.push_back(e.path().filename().string());
  }
  // The folder must hold just the copied binary, proving the failed start wrote no settings file.
  EXPECT_EQ(left, std::vector<std::string>{"tollywinder"}) << "nothing written";
}

// --list: a file checked from the command line, with no display and nothing written.
TEST(CommandLine, ListingAFileGivesEveryLevelOrWhyItIsRefused) {
  const std::string game = std::string(TW_BIN_DIR) + "/tollywinder";
  test::TempDir d;
  // The second level has no title and two boxes for one target, so it is refused under a default
  // name. The third title has a tab that comes out as a blank. Width is the longest row: "#@
  // $$..#" gives 8.
  d.Write("levels.txt",
          "Title: Small\n####\n#@$.#\n####\n\n######\n#@$$.#\n######\n\n"
          "Title: Tab\there\n#######\n#@ $$..#\n#######\n");
  const std::string quiet = "env -i PATH=/usr/bin:/bin HOME=" + d.Dir() + " " + game;
  EXPECT_EQ(RunCommand(quiet + " --list " + d.File("levels.txt")),
            std::make_pair(0, std::string("1\tSmall\t5x3\t1 box\n"
                                          "2\tLevel 2\trefused: 2 boxes but 1 targets\n"
                                          "3\tTab here\t8x3\t2 boxes\n")));
  // A missing file is exit 1, and --list with no file named is exit 2.
  EXPECT_EQ(RunCommand(quiet + " --list " + d.File("missing.txt")).first, 1);
  EXPECT_EQ(RunCommand(quiet + " --list").first, 2) << "a file is needed";
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(d.Dir())) {
    left.push_back(e.path().filename().string());
  }
  // Only the input file remains, so listing wrote nothing into HOME.
  EXPECT_EQ(left, std::vector<std::string>{"levels.txt"}) << "nothing written";
}

// --solve: a line a level in the move notation, no display; --level picks one; a refused
// level is said and makes the exit 1; a wrong value is 2.
TEST(CommandLine, SolvingAFileGivesALineALevel) {
  const std::string game = std::string(TW_BIN_DIR) + "/tollywinder";
  test::TempDir d;
  d.Write("levels.txt",
          "Title: Small\n#####\n#@$.#\n#####\n\n######\n#@$$.#\n######\n\n"
          "Title: Stuck\n######\n#@$$..#\n#######\n");
  const std::string quiet = "env -i PATH=/usr/bin:/bin HOME=" + d.Dir() + " " + game;
  // The refused second level makes the whole run exit 1, even though the other lines still print;
  // the third level is reported as proved unsolvable.
  EXPECT_EQ(RunCommand(quiet + " --solve " + d.File("levels.txt")),
            std::make_pair(1, std::string("1\tSmall\tsolved\t1\t1\tR\n"
                                          "2\tLevel 2\trefused: 2 boxes but 1 targets\n"
                                          "3\tStuck\tunsolved\tproved unsolvable\n")));
  // For Small the line gives 1 and 1, then "R": a single push to the right.
  EXPECT_EQ(RunCommand(quiet + " --solve " + d.File("levels.txt") + " --level 1 --time-limit 5"),
            std::make_pair(0, std::string("1\tSmall\tsolved\t1\t1\tR\n")));
  // A level number past the file's end exits 1, while a value that is not a number, or a zero time
  // limit, exits 2.
  EXPECT_EQ(RunCommand(quiet + " --solve " + d.File("levels.txt") + " --level 4").first, 1);
  EXPECT_EQ(RunCommand(quiet + " --solve " + d.File("levels.txt") + " --level x").first, 2);
  EXPECT_EQ(RunCommand(quiet + " --solve " + d.File("levels.txt") + " --time-limit 0").first, 2);
  EXPECT_EQ(RunCommand(quiet + " --solve " + d.File("missing.txt")).first, 1);
}

// A recording in the notation: on the level it wins, or on the one asked for, where a move that
// cannot be made ends it with the moves before it printed.
TEST(CommandLine, MovesPrintsARecordingInTheNotation) {
  const std::string game = std::string(TW_BIN_DIR) + "/tollywinder";
  test::TempDir d;
  const std::string quiet = "env -i PATH=/usr/bin:/bin HOME=" + d.Dir() + " " + game;
  const std::string five = std::string(TW_SOURCE_DIR) + "/data/solutions/05.wvr";
  EXPECT_EQ(RunCommand(quiet + " --moves " + five),
            std::make_pair(0, std::string("lluRurDDDDuurruLulDDD\n")));
  EXPECT_EQ(RunCommand(quiet + " --moves " + five + " --level 5").first, 0);
  // On level 1 the first move cannot be made, so the line printed is empty and the exit is 1.
  EXPECT_EQ(RunCommand(quiet + " --moves " + five + " --level 1"),
            std::make_pair(1, std::string("\n")));
  // A level number the option does not accept is a wrong value, exit 2, unlike --solve's
  // out-of-range level, which exits 1.
  EXPECT_EQ(RunCommand(quiet + " --moves " + five + " --level 22").first, 2);
  d.Write("short.wvr", "\x25\x25");
  // Both a short file and a missing file end with exit 1.
  EXPECT_EQ(RunCommand(quiet + " --moves " + d.File("short.wvr")).first, 1);
  EXPECT_EQ(RunCommand(quiet + " --moves " + d.File("missing.wvr")).first, 1);
}

}  // namespace
