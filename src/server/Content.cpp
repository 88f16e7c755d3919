/*
 * Loads each level map and each texture file into memory, and rejects any file that cannot be
 * opened or is over its size bound.
 */
#include "Content.h"

#include <fstream>
#include <stdexcept>

#include "board/MapText.h"
#include "board/Types.h"
#include "game/DataFiles.h"

namespace tw::server {
namespace {

constexpr std::size_t kMaxTextureBytes = 1 << 20;

std::string ReadSmallFile(const std::string& Path, std::size_t Max) {
  std::ifstream in(Path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + Path);
  std::string bytes;
  // Reading one byte past Max lets a file of exactly Max bytes pass and catches a larger one
  // without reading it all.
  bytes.resize(Max + 1);
  in.read(bytes.data(), std::streamsize(bytes.size()));
  bytes.resize(std::size_t(in.gcount()));
  if (bytes.size() > Max) throw std::runtime_error(Path + " is too large");
  return bytes;
}

}  // namespace

TContent LoadContent(const std::string& MapsDir) {
  TContent c;
  for (int level = 1; level <= kLevelCount; ++level) {
    const std::string text =
        ReadSmallFile(MapsDir + "/" + ZeroPad(level, 2) + ".map", kMaxMapBytes);
    // The viewer gets the map as the rules read it, in the plain form.
    c.Maps[std::size_t(level)] = FormatMap(ParseMap(text));
  }
  for (const std::string& name : data::TextureNames()) {
    c.Textures[name] = ReadSmallFile(MapsDir + "/../texture/" + name + ".bmp", kMaxTextureBytes);
  }
  return c;
}

}  // namespace tw::server
