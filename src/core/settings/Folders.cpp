/*
 * Chooses where the game reads and writes: everything beside the program when portable, else XDG
 * folders with $HOME fallbacks.
 */
#include "settings/Folders.h"

namespace tw {
namespace {

// Only a non-empty path starting with '/' counts; anything else falls to the next choice.
bool Absolute(const std::optional<std::string>& Path) {
  return Path && !Path->empty() && (*Path)[0] == '/';
}

std::string WithSlash(std::string Path) {
  if (Path.empty() || Path.back() != '/') Path += '/';
  return Path;
}

// $Variable when it is an absolute path (relative ones are to be ignored), else $HOME/Fallback.
std::optional<std::string> UserFolder(const std::optional<std::string>& Variable,
                                      const std::optional<std::string>& Home,
                                      const char* Fallback) {
  if (Absolute(Variable)) return WithSlash(*Variable) + kUserFolderName + "/";
  if (!Absolute(Home)) return std::nullopt;
  // HOME=/home/p with no absolute XDG_DATA_HOME gives /home/p/.local/share/tollywinder/.
  return WithSlash(*Home) + Fallback + "/" + kUserFolderName + "/";
}

}  // namespace

std::optional<TFolders> ChooseFolders(const TFolderFacts& F) {
  TFolders folders;
  if (F.DataBesideProgram && F.ProgramDirWritable) {
    folders.Data = folders.Settings = folders.Progress = folders.Logs = F.ProgramDir;
    return folders;
  }
  folders.Portable = false;
  // Data comes from the share folder only when it is not beside the program and the share folder
  // holds it.
  folders.Data =
      F.DataBesideProgram || !F.DataInShare ? F.ProgramDir : F.ProgramDir + kShareDataFolder;
  const auto settings = UserFolder(F.XdgConfigHome, F.Home, ".config");
  const auto progress = UserFolder(F.XdgDataHome, F.Home, ".local/share");
  const auto logs = UserFolder(F.XdgStateHome, F.Home, ".local/state");
  // A failure means both that variable and $HOME are unusable; no partial set of folders is
  // returned.
  if (!settings || !progress || !logs) return std::nullopt;
  folders.Settings = *settings;
  folders.Progress = *progress;
  folders.Logs = *logs;
  return folders;
}

}  // namespace tw
