// Where the game reads and writes: beside the program, or in the user's XDG folders.
#include <gtest/gtest.h>

#include "settings/Folders.h"

using namespace tw;

namespace {

TFolderFacts Installed() {
  TFolderFacts f;
  f.ProgramDir = "/opt/tw/bin/";
  f.DataInShare = true;
  f.Home = "/home/ann";
  return f;
}

}  // namespace

// With data beside the program and that folder writable, ChooseFolders marks the copy portable and
// puts data, settings, progress and logs all in the program folder. The XDG config variable set
// here is ignored.
TEST(Folders, APortableCopyKeepsEverythingBesideTheProgram) {
  TFolderFacts f = Installed();
  f.DataBesideProgram = true;
  f.ProgramDirWritable = true;
  f.XdgConfigHome = "/elsewhere";
  const auto folders = ChooseFolders(f);
  ASSERT_TRUE(folders);
  EXPECT_TRUE(folders->Portable);
  for (const std::string* dir :
       {&folders->Data, &folders->Settings, &folders->Progress, &folders->Logs}) {
    EXPECT_EQ(*dir, "/opt/tw/bin/");
  }
}

// This is a table of installed cases. Each starts from Installed() and applies its own Change. It
// must then give a non-portable result with the four folders listed, where data stays in the share
// folder beside bin unless a case moves it.
TEST(Folders, InstalledTheWritesGoToTheXdgFolders) {
  struct Case {
    const char* Name;
    void (*Change)(TFolderFacts&);
    const char *Data, *Settings, *Progress, *Logs;
  };
  const Case cases[] = {
      {"defaults under HOME", [](TFolderFacts&) {}, "/opt/tw/bin/../share/tollywinder/",
       "/home/ann/.config/tollywinder/", "/home/ann/.local/share/tollywinder/",
       "/home/ann/.local/state/tollywinder/"},
      {"the variables win",
       [](TFolderFacts& f) {
         // Absolute variables replace the HOME-based defaults for settings, progress and logs. A
         // trailing slash is accepted without doubling it, so "/d/" and "/c" both get exactly one
         // slash before the game's subfolder.
         f.XdgConfigHome = "/c";
         f.XdgDataHome = "/d/";
         f.XdgStateHome = "/s";
       },
       "/opt/tw/bin/../share/tollywinder/", "/c/tollywinder/", "/d/tollywinder/",
       "/s/tollywinder/"},
      {"relative or empty variables are ignored",
       [](TFolderFacts& f) {
         // A relative value and an empty value are both treated as unset, so the HOME-based
         // defaults stay.
         f.XdgConfigHome = "cfg";
         f.XdgDataHome = "";
       },
       "/opt/tw/bin/../share/tollywinder/", "/home/ann/.config/tollywinder/",
       "/home/ann/.local/share/tollywinder/", "/home/ann/.local/state/tollywinder/"},
      {"data beside a folder that cannot be written",
       [](TFolderFacts& f) { f.DataBesideProgram = true; }, "/opt/tw/bin/",
       "/home/ann/.config/tollywinder/", "/home/ann/.local/share/tollywinder/",
       "/home/ann/.local/state/tollywinder/"},
      {"no data anywhere: the program's folder is where it is missing",
       [](TFolderFacts& f) {
         // With no data in share, the program folder is named as the data folder. A writable
         // program folder alone does not make the copy portable, because DataBesideProgram is
         // still false.
         f.DataInShare = false;
         f.ProgramDirWritable = true;
       },
       "/opt/tw/bin/", "/home/ann/.config/tollywinder/", "/home/ann/.local/share/tollywinder/",
       "/home/ann/.local/state/tollywinder/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TFolderFacts f = Installed();
    c.Change(f);
    const auto folders = ChooseFolders(f);
    ASSERT_TRUE(folders);
    EXPECT_FALSE(folders->Portable);
    EXPECT_EQ(folders->Data, c.Data);
    EXPECT_EQ(folders->Settings, c.Settings);
    EXPECT_EQ(folders->Progress, c.Progress);
    EXPECT_EQ(folders->Logs, c.Logs);
  }
}

// ChooseFolders gives an empty result when the home is empty, relative or unset and the XDG
// variables are missing, since there is then no absolute place to write.
TEST(Folders, InstalledWithoutAnAbsoluteHomeThereIsNowhereToWrite) {
  for (const char* home : {"", "relative/home"}) {
    TFolderFacts f = Installed();
    f.Home = home;
    EXPECT_FALSE(ChooseFolders(f)) << home;
  }
  TFolderFacts unset = Installed();
  unset.Home.reset();
  EXPECT_FALSE(ChooseFolders(unset));
  // Variables for all three still give a place.
  unset.XdgConfigHome = unset.XdgDataHome = unset.XdgStateHome = "/x";
  // Once all three XDG variables are absolute, no home is needed.
  EXPECT_TRUE(ChooseFolders(unset));
}
