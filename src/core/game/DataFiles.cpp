/*
 * Builds the level music and map paths, and lists every data file with the way the folder check
 * tries it: three tiles, the player images, four sounds, the intro music, then the music of each
 * level and the map of each level.
 */
#include "game/DataFiles.h"

#include "board/Types.h"
#include "progress/LevelCodes.h"

namespace tw::data {

std::string LevelMusic(int Level) {
  return "music/level" + ZeroPad(Level, 2) + ".mid";
}

std::string LevelMap(int Level) {
  return "map/" + ZeroPad(Level, 2) + ".map";
}

std::vector<TDataFile> GameDataFiles() {
  std::vector<TDataFile> files = {
      {kWallTile, TKind::Tile}, {kTargetTile, TKind::Tile}, {kBoxImage, TKind::Figure}};
  for (const char* f : kKeeperImages) files.push_back({f, TKind::Figure});
  for (const char* f : {kStepSound, kBoxSound, kLevelFinishedSound, kGameFinishedSound}) {
    files.push_back({f, TKind::Sound});
  }
  files.push_back({kIntroMusic, TKind::Music});
  // Each level from 1 to kLevelCount gets a music file, and all music comes before the maps.
  for (int k = 1; k <= kLevelCount; ++k) files.push_back({LevelMusic(k), TKind::Music});
  for (int k = 1; k <= kLevelCount; ++k) files.push_back({LevelMap(k), TKind::Map});
  return files;
}

}  // namespace tw::data
