// What the service serves from files, read once at start.
#pragma once

#include <string>

#include "Routes.h"

namespace tw::server {

// The textures the page draws with, by name (MapsDir/../texture/NAME.bmp).
inline constexpr const char* kTextures[] = {"wall", "cross", "box", "wvL", "wvU", "wvR", "wvD"};

// Reads MapsDir/01.map … 21.map and the textures; throws with the missing file.
TContent LoadContent(const std::string& MapsDir);

}  // namespace tw::server
