// The files the game reads from its folder, by what they are for. The loader, the audio, the
// level flow and the folder check all name them from here.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tw::data {

inline constexpr const char* kWallTile = "texture/wall.bmp";
inline constexpr const char* kTargetTile = "texture/cross.bmp";
inline constexpr const char* kBoxImage = "texture/box.bmp";
// The player facing left, up, right and down.
inline constexpr std::array<const char*, 4> kKeeperImages = {"texture/wvL.bmp", "texture/wvU.bmp",
                                                             "texture/wvR.bmp", "texture/wvD.bmp"};
// The textures by name ("wall", "cross", "box", "wvL", "wvU", "wvR", "wvD"): the board's tiles,
// the box, and the player in the order above. The service's page draws with the same files.
inline std::vector<std::string> TextureNames() {
  auto name = [](std::string_view Path) {
    Path.remove_prefix(Path.rfind('/') + 1);
    return std::string(Path.substr(0, Path.rfind('.')));
  };
  std::vector<std::string> names = {name(kWallTile), name(kTargetTile), name(kBoxImage)};
  for (const char* keeper : kKeeperImages) names.push_back(name(keeper));
  return names;
}
inline constexpr const char* kStepSound = "sound/steps.wav";
inline constexpr const char* kBoxSound = "sound/large-box.wav";
inline constexpr const char* kLevelFinishedSound = "sound/finish-level.wav";
inline constexpr const char* kGameFinishedSound = "sound/finish-game.wav";
inline constexpr const char* kIntroMusic = "music/intro.mid";
std::string LevelMusic(int Level);
std::string LevelMap(int Level);

// How the folder check tries a file.
enum class TKind { Tile, Figure, Sound, Music, Map };
struct TDataFile {
  std::string Path;  // relative to the program folder
  TKind Kind;
};
// Every file the game reads: textures, sounds, music, maps, in that order.
std::vector<TDataFile> GameDataFiles();

}  // namespace tw::data
