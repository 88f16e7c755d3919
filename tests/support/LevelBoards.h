// Boards the core tests play on: a level drawn in the notation, and one of the game's own.
// TW_SOURCE_DIR is the project folder.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "board/MapText.h"
#include "collection/Collection.h"
#include "game/DataFiles.h"
#include "support/FileUtil.h"

namespace tw::test {

inline TBoard Level(std::initializer_list<const char*> Rows) {
  TCollectionLevel l;
  for (const char* r : Rows) l.Rows.emplace_back(r);
  return CollectionBoard(l);
}

inline TBoard GameLevel(int N) {
  const auto bytes =
      ReadFileBytes(std::string(TW_SOURCE_DIR "/data/") + data::LevelMap(N), 1 << 16);
  return ParseMap(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace tw::test
