// The game's rules for the browser: the core's board, play value and lost-box test behind a
// small C interface, compiled to WebAssembly. The page keeps no rule of its own: it hands each
// key to the play here and draws what it reads back.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string_view>

#include "board/MapText.h"
#include "play/Play.h"
#include "solve/LevelMap.h"

namespace {

struct TGame {
  tw::TPlay Play;
  tw::TLevelMap Map;
  explicit TGame(const tw::TBoard& Start) : Play(Start), Map(Start) {}
};

std::map<int, std::unique_ptr<TGame>>& Games() {
  static std::map<int, std::unique_ptr<TGame>> games;
  return games;
}

TGame* Find(int Id) {
  const auto it = Games().find(Id);
  return it == Games().end() ? nullptr : it->second.get();
}

// Cells as one number for the page: x + 64 * y.
int Packed(tw::TCellPos P) {
  return P.X + 64 * P.Y;
}

constexpr int kMaxMapBytes = 1 << 16;
constexpr std::size_t kMaxGames = 64;

}  // namespace

#define TW_EXPORT extern "C" __attribute__((used, visibility("default")))

// Room in the engine's memory for the page to write a map into.
TW_EXPORT void* tw_alloc(int Bytes) {
  return Bytes > 0 && Bytes <= kMaxMapBytes ? std::malloc(std::size_t(Bytes)) : nullptr;
}
TW_EXPORT void tw_free(void* Block) {
  std::free(Block);
}

// A level in play from its map text; its number, or 0 when there is no room for another.
TW_EXPORT int tw_open(const char* Text, int Bytes) {
  if (!Text || Bytes < 0 || Bytes > kMaxMapBytes || Games().size() >= kMaxGames) return 0;
  static int next = 0;
  const int id = ++next;
  Games()[id] = std::make_unique<TGame>(tw::ParseMap(std::string_view(Text, std::size_t(Bytes))));
  return id;
}
TW_EXPORT void tw_close(int Id) {
  Games().erase(Id);
}

// One key as the game plays it: counted and recorded when it moves. Bits: 1 moved, 2 pushed,
// 4 the level is won.
TW_EXPORT int tw_key(int Id, int Key) {
  TGame* g = Find(Id);
  if (!g || Key < 0 || Key > 0xFFFF) return 0;
  const tw::TPlayStep step = g->Play.Play(std::uint16_t(Key));
  return (step.Move.Moved() ? 1 : 0) | (step.Move.Kind == tw::TMoveKind::Pushed ? 2 : 0) |
         (step.Wins() ? 4 : 0);
}
TW_EXPORT int tw_undo(int Id) {
  TGame* g = Find(Id);
  return g && g->Play.Undo() ? 1 : 0;
}
TW_EXPORT int tw_redo(int Id) {
  TGame* g = Find(Id);
  if (!g) return 0;
  const auto step = g->Play.Redo();
  return step ? 1 | (step->Wins() ? 4 : 0) : 0;
}

TW_EXPORT int tw_moves(int Id) {
  const TGame* g = Find(Id);
  return g ? g->Play.Moves() : 0;
}
TW_EXPORT int tw_pushes(int Id) {
  const TGame* g = Find(Id);
  return g ? g->Play.Pushes() : 0;
}
// The recorded keys: how many, and the one at an index.
TW_EXPORT int tw_recorded(int Id) {
  const TGame* g = Find(Id);
  return g ? int(g->Play.Recording().Size()) : 0;
}
TW_EXPORT int tw_recorded_key(int Id, int Index) {
  const TGame* g = Find(Id);
  if (!g || Index < 0 || std::size_t(Index) >= g->Play.Recording().Size()) return 0;
  return g->Play.Recording().Bytes()[std::size_t(Index)];
}

// What stands where: a cell's code (outside the grid: wall), the player, the boxes.
TW_EXPORT int tw_cell(int Id, int X, int Y) {
  const TGame* g = Find(Id);
  return g ? g->Play.Board().CellOrWall(X, Y) : tw::ccWall;
}
TW_EXPORT int tw_player(int Id) {
  const TGame* g = Find(Id);
  return g && g->Play.Board().HasPlayer() ? Packed(g->Play.Board().Player()) : -1;
}
TW_EXPORT int tw_box_count(int Id) {
  const TGame* g = Find(Id);
  return g ? int(g->Play.Board().Boxes().size()) : 0;
}
TW_EXPORT int tw_box(int Id, int Index) {
  const TGame* g = Find(Id);
  if (!g || Index < 0 || std::size_t(Index) >= g->Play.Board().Boxes().size()) return -1;
  return Packed(g->Play.Board().Boxes()[std::size_t(Index)]);
}
// Bit I set: box I can never reach a target (the game's "!" mark).
TW_EXPORT int tw_lost_boxes(int Id) {
  const TGame* g = Find(Id);
  if (!g) return 0;
  const std::vector<bool> lost = tw::LostBoxes(g->Map, g->Play.Board());
  int bits = 0;
  for (std::size_t i = 0; i < lost.size() && i < 31; ++i) bits |= lost[i] ? 1 << i : 0;
  return bits;
}
