// Where the game reads its data and where it writes: beside the program (a portable copy, or
// the build folder) or, installed, in the user's XDG folders.
#pragma once

#include <optional>
#include <string>

namespace tw {

// Every folder ends with "/".
struct TFolders {
  std::string Data;      // maps, art, sounds, music, icons, help: only read
  std::string Settings;  // app.ini, mixer.ini
  std::string Progress;  // bests.txt
  std::string Logs;      // the dated exception logs
  bool Portable = true;
};

// What the program finds around itself and in its environment.
struct TFolderFacts {
  std::string ProgramDir;  // with "/"
  bool DataBesideProgram = false;
  bool ProgramDirWritable = false;
  bool DataInShare = false;  // ProgramDir + "../share/tollywinder/" holds the data
  std::optional<std::string> Home, XdgConfigHome, XdgDataHome, XdgStateHome;
};

inline constexpr const char* kShareDataFolder = "../share/tollywinder/";
inline constexpr const char* kUserFolderName = "tollywinder";

// Portable when the data lies beside the program and that folder can be written: everything
// stays there. Otherwise the data comes from beside the program or from the share folder, and
// the writes go to $XDG_CONFIG_HOME, $XDG_DATA_HOME and $XDG_STATE_HOME (each "tollywinder/"),
// with the XDG defaults under $HOME where a variable is unset, empty or not absolute. Null when
// the writes have nowhere to go (installed, and no absolute $HOME to fall back on).
std::optional<TFolders> ChooseFolders(const TFolderFacts& Facts);

}  // namespace tw
