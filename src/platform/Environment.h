// Facts about the running program that the operating system knows.
#pragma once

#include <string>

#include "settings/Folders.h"

namespace tw {

// The folder of the program file, with a trailing "/". Falls back to Argv0's folder, then "./".
std::string ProgramFolder(const char* Argv0);

// What ChooseFolders needs: where the data lies around ProgramDir, whether that folder can be
// written, and the user's home and XDG variables.
TFolderFacts ProbeFolders(const std::string& ProgramDir);

// Makes the folders the game writes to (missing ones with mode 0700, as are their missing
// parents); false with the reason in Error when one cannot be made or is no folder.
bool MakeWritableFolders(const TFolders& Folders, std::string& Error);

}  // namespace tw
