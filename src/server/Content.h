// What the service serves from files, read once at start.
#pragma once

#include <string>

#include "Routes.h"

namespace tw::server {

// Reads MapsDir/01.map … 21.map and the game's textures (MapsDir/../texture/NAME.bmp, the names
// of data::TextureNames); throws with the missing file.
TContent LoadContent(const std::string& MapsDir);

}  // namespace tw::server
