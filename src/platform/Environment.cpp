/*
 * Finds the program's folder, probes which data folders and user variables exist around it, and
 * creates the folders the game writes to. ProgramFolder's result ends in "/", which HoldsData
 * relies on when it appends "map" to the folder it is given. ProbeFolders only gathers facts, and
 * MakeWritableFolders is the only part that writes to disk.
 */
#include "Environment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace tw {
namespace {

// A variable that is set but empty gives an empty string, not nullopt.
std::optional<std::string> Variable(const char* Name) {
  const char* value = std::getenv(Name);
  if (!value) return std::nullopt;
  return std::string(value);
}

// The data's sign: the level maps' folder.
bool HoldsData(const std::string& Dir) {
  struct stat st {};
  return ::stat((Dir + "map").c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Like mkdir -p, with mode 0700 for every folder it makes.
bool MakeFolder(const std::string& Path, std::string& Error) {
  std::string sofar;
  std::size_t at = 0;
  while (at < Path.size()) {
    // Walks each prefix that ends before a "/": for "/a/b" it makes "/a", then "/a/b"; the empty
    // prefix and a bare "/" are skipped.
    const std::size_t next = Path.find('/', at + 1);
    sofar = Path.substr(0, next == std::string::npos ? Path.size() : next);
    at = next == std::string::npos ? Path.size() : next;
    if (sofar.empty() || sofar == "/") continue;
    // An existing entry passes here even when it is a file; the stat after the loop catches that.
    if (::mkdir(sofar.c_str(), 0700) != 0 && errno != EEXIST) {
      Error = "the folder " + sofar + " could not be made: " + std::strerror(errno);
      return false;
    }
  }
  struct stat st {};
  // An empty Path makes nothing and fails here.
  if (::stat(Path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    Error = Path + " is not a folder";
    return false;
  }
  return true;
}

}  // namespace

std::string ProgramFolder(const char* Argv0) {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) {
    exe = std::filesystem::absolute(Argv0 ? Argv0 : "", ec);
    if (ec) return "./";
  }
  std::string dir = exe.parent_path().string();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

TFolderFacts ProbeFolders(const std::string& ProgramDir) {
  TFolderFacts facts;
  facts.ProgramDir = ProgramDir;
  facts.DataBesideProgram = HoldsData(ProgramDir);
  facts.ProgramDirWritable = ::access(ProgramDir.c_str(), W_OK) == 0;
  facts.DataInShare = HoldsData(ProgramDir + kShareDataFolder);
  facts.Home = Variable("HOME");
  facts.XdgConfigHome = Variable("XDG_CONFIG_HOME");
  facts.XdgDataHome = Variable("XDG_DATA_HOME");
  facts.XdgStateHome = Variable("XDG_STATE_HOME");
  return facts;
}

// Stops at the first failure, and folders already made stay in place.
bool MakeWritableFolders(const TFolders& Folders, std::string& Error) {
  for (const std::string* dir : {&Folders.Settings, &Folders.Progress, &Folders.Logs}) {
    if (!MakeFolder(*dir, Error)) return false;
  }
  return true;
}

}  // namespace tw
