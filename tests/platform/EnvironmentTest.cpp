// What the program finds around itself, and the folders it makes to write in.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "Environment.h"
#include "TestUtil.h"

using namespace tw;

// ProbeFolders is given the program's folder; data counts as in the share folder when
// share/tollywinder/map exists beside that folder's parent, and as beside the program only when
// bin/map is a directory, not a file.
TEST(Environment, TheDataIsFoundBesideTheProgramOrInTheShareFolder) {
  test::TempDir prefix;
  const std::string bin = prefix.Dir() + "bin/";
  std::filesystem::create_directories(bin);
  EXPECT_FALSE(ProbeFolders(bin).DataInShare);
  std::filesystem::create_directories(prefix.Dir() + "share/tollywinder/map");
  const TFolderFacts installed = ProbeFolders(bin);
  EXPECT_TRUE(installed.DataInShare);
  EXPECT_FALSE(installed.DataBesideProgram);
  prefix.Write("bin/map", "a file is no data folder");
  EXPECT_FALSE(ProbeFolders(bin).DataBesideProgram);
  std::filesystem::remove(bin + "map");
  std::filesystem::create_directories(bin + "map");
  EXPECT_TRUE(ProbeFolders(bin).DataBesideProgram);
}

TEST(Environment, WritableFoldersAreMadePrivateAndAFileInTheWayIsReported) {
  test::TempDir home;
  TFolders folders;
  folders.Settings = home.Dir() + ".config/tollywinder/";
  folders.Progress = home.Dir() + ".local/share/tollywinder/";
  folders.Logs = home.Dir() + ".local/state/tollywinder/";
  std::string error;
  ASSERT_TRUE(MakeWritableFolders(folders, error)) << error;
  for (const std::string dir :
       {".config", ".config/tollywinder", ".local", ".local/state/tollywinder"}) {
    struct stat st {};
    ASSERT_EQ(::stat(home.File(dir).c_str(), &st), 0) << dir;
    // Masking with 0777 drops the file-type bits, so exactly owner read, write and search is
    // required, for the parents made along the way as well.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
  }
  // Folders that already exist are no error.
  EXPECT_TRUE(MakeWritableFolders(folders, error)) << "made twice";

  home.Write("blocked", "");
  folders.Logs = home.Dir() + "blocked/tollywinder/";
  // A plain file where a folder must go fails, and the error names the path.
  EXPECT_FALSE(MakeWritableFolders(folders, error));
  EXPECT_NE(error.find("blocked"), std::string::npos) << error;
}
