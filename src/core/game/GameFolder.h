// Whether the program folder holds every file the game needs, in a form it can use.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tw {

// One line per file that is missing or cannot be used ("texture/box.bmp: missing"), in the
// order textures, sounds, music, maps; empty when the folder is complete.
std::vector<std::string> CheckGameFolder(const std::string& AppDir);

// The message that tells the player which files those are, with at most MaxLines of them.
std::string GameFolderMessage(const std::vector<std::string>& Problems, std::size_t MaxLines);

}  // namespace tw
