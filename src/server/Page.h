// What the service shows: the page of best results with its replay viewer, and the same data
// as JSON. Every stored text is escaped here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Store.h"

namespace tw::server {

struct TLevelView {
  int Level = 0;
  std::string Map;  // the level as map text, as the game reads it
  std::vector<TResult> Best;
};

std::string HtmlEscape(std::string_view Text);
// A JSON string literal; also safe inside a script element.
std::string JsonString(std::string_view Text);
// The moves of a recording as letters: L, U, R, D.
std::string PathLetters(const std::vector<std::uint8_t>& Recording);
// A time in UTC with a strftime format.
std::string FormatUtc(std::int64_t Ms, const char* Format);
// "2026-12-12 17:05 UTC".
std::string FormatTime(std::int64_t Ms);

// The front page: play, the levels not the game's played most this week, the game's levels.
std::string RenderIndexPage(const std::vector<TLevelView>& Levels,
                            const std::vector<TMapPlays>& Popular = {});
// The page of a level not the game's: its board to play and share, its best paths to watch.
std::string RenderMapPage(const std::string& MapId, const std::string& Map,
                          const std::vector<TResult>& Best);
std::string RenderBestJson(int Level, const std::vector<TResult>& Best);
std::string RenderMapBestJson(const std::string& MapId, const std::vector<TResult>& Best);

const std::string& ViewerScript();
const std::string& PageStyle();
// The game's rules compiled to WebAssembly; empty when the build had no Emscripten.
const std::string& EngineWasm();

// What the page loads, under names that change with their content, so that they can be
// cached for good.
struct TWebAsset {
  std::string Path;  // "/viewer-0123456789abcdef.js"
  std::string Type;
  const std::string* Body;
};
const std::vector<TWebAsset>& WebAssets();
const TWebAsset* FindWebAsset(std::string_view Path);
// The current name of an asset by its stem ("viewer", "style", "engine").
std::string AssetPath(std::string_view Stem);
// 16 hex digits of a 64-bit FNV-1a hash.
std::string ContentHash(std::string_view Bytes);

}  // namespace tw::server
