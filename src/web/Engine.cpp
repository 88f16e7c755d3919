// The game's rules for the browser: the core's board, play value and lost-box test behind a
// small C interface, compiled to WebAssembly. The page keeps no rule of its own: it hands each
// key to the play here and draws what it reads back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "board/MapText.h"
#include "board/Paths.h"
#include "collection/Collection.h"
#include "game/DataFiles.h"
#include "play/Play.h"
#include "progress/LevelProgress.h"
#include "sharing/PathProtocol.h"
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

// Cells as one number for the page: the core's own index.
int Packed(tw::TCellPos P) {
  return tw::CellIndex(P.X, P.Y);
}

// What the player has unlocked in this page; the page keeps it between visits and gives it
// back at the start.
tw::TLevelProgress& Progress() {
  static tw::TLevelProgress progress;
  return progress;
}

std::string& Text();

// The keys of the last gesture asked for (a click's walk or push).
std::vector<std::uint8_t>& GestureKeys() {
  static std::vector<std::uint8_t> keys;
  return keys;
}

constexpr int kMaxMapBytes = 1 << 16;
// A pasted or opened collection; larger ones are for the game.
constexpr int kMaxTextBytes = 8 << 20;
constexpr std::size_t kMaxGames = 64;

// The levels of the collection read last.
tw::TCollection& Levels() {
  static tw::TCollection levels;
  return levels;
}

int OpenBoard(const tw::TBoard& Start) {
  static int next = 0;
  const int id = ++next;
  Games()[id] = std::make_unique<TGame>(Start);
  return id;
}

}  // namespace

#define TW_EXPORT extern "C" __attribute__((used, visibility("default")))

// The facts the page draws and plays with, from their one definition.
TW_EXPORT int tw_level_count() {
  return tw::kLevelCount;
}
TW_EXPORT int tw_grid_cols() {
  return tw::kGridCols;
}
TW_EXPORT int tw_grid_rows() {
  return tw::kGridRows;
}
TW_EXPORT int tw_cell_size() {
  return tw::kCellSize;
}
TW_EXPORT int tw_max_text_bytes() {
  return kMaxTextBytes;
}
TW_EXPORT int tw_walk_step_ms() {
  return tw::kWalkStepMs;
}
// Colours as 0xRRGGBB: 0 the floor, 1 the mask colour; both drawn as transparent in textures.
TW_EXPORT int tw_colour(int Which) {
  const tw::TColor c = Which == 0 ? tw::FloorColor : tw::MaskMagenta;
  return (tw::RedOf(c) << 16) | (tw::GreenOf(c) << 8) | tw::BlueOf(c);
}
// The keys of the four directions, 0 left, 1 up, 2 right, 3 down; the recorded bytes too.
TW_EXPORT int tw_direction_key(int Direction) {
  constexpr std::uint16_t kKeys[] = {tw::vkLeft, tw::vkUp, tw::vkRight, tw::vkDown};
  return Direction >= 0 && Direction < 4 ? kKeys[Direction] : 0;
}
// The page's textures by name, blank-separated, for tw_text_byte; and which of them shows the
// keeper facing a direction (as tw_direction_key numbers them).
TW_EXPORT int tw_keeper_texture(int Direction) {
  return Direction >= 0 && Direction < 4 ? int(tw::data::TextureNames().size()) - 4 + Direction : 0;
}
TW_EXPORT int tw_texture_names() {
  Text().clear();
  for (const std::string& name : tw::data::TextureNames())
    Text().append(Text().empty() ? "" : " ").append(name);
  return int(Text().size());
}

// Room in the engine's memory for the page to write a map or a collection into.
TW_EXPORT void* tw_alloc(int Bytes) {
  return Bytes > 0 && Bytes <= kMaxTextBytes ? std::malloc(std::size_t(Bytes)) : nullptr;
}
TW_EXPORT void tw_free(void* Block) {
  std::free(Block);
}

// A level in play from its map text; its number, or 0 when there is no room for another.
TW_EXPORT int tw_open(const char* Text, int Bytes) {
  if (!Text || Bytes < 0 || Bytes > kMaxMapBytes || Games().size() >= kMaxGames) return 0;
  return OpenBoard(tw::ParseMap(std::string_view(Text, std::size_t(Bytes))));
}
// A level in the common notation (its first level when there are more) in play, as the game
// plays a collection's level; its number, 0 when there is no room for another, -1 when the
// text holds no level the game plays (why is left for tw_text_byte).
TW_EXPORT int tw_open_level(const char* Text, int Bytes) {
  if (!Text || Bytes < 0 || Bytes > kMaxMapBytes || Games().size() >= kMaxGames) return 0;
  const tw::TCollection read = tw::ParseCollection(std::string_view(Text, std::size_t(Bytes)));
  if (read.Levels.empty()) {
    ::Text() = read.Refused.empty() ? "no level" : read.Refused[0].Reason;
    return -1;
  }
  return OpenBoard(tw::CollectionBoard(read.Levels[0]));
}

// A collection read, to be listed and played: how many levels the game plays in it. How many
// it refused, and the first reason, are left for tw_refused_levels.
TW_EXPORT int tw_read_levels(const char* Text, int Bytes) {
  if (!Text || Bytes < 0 || Bytes > kMaxTextBytes) return 0;
  Levels() = tw::ParseCollection(std::string_view(Text, std::size_t(Bytes)));
  return int(Levels().Levels.size());
}
TW_EXPORT int tw_refused_levels() {
  const auto& refused = Levels().Refused;
  ::Text() = refused.empty() ? "" : refused[0].Reason;
  return int(refused.size());
}
// Level Index of the collection read: its title, or its canonical text (as the service knows
// it), or its id there; their length, read with tw_text_byte.
TW_EXPORT int tw_level_field(int Index, int Field) {
  const auto& levels = Levels().Levels;
  if (Index < 0 || std::size_t(Index) >= levels.size()) return 0;
  const tw::TCollectionLevel& l = levels[std::size_t(Index)];
  ::Text() = Field == 0 ? l.Title : Field == 1 ? tw::CanonicalMapText(l) : tw::MapId(l);
  return int(::Text().size());
}
TW_EXPORT void tw_close(int Id) {
  Games().erase(Id);
}

// One key as the game plays it: counted and recorded when it moves. Joins: the key continues
// the gesture before it (a step of a walk), which undo takes back with it. Bits: 1 moved,
// 2 pushed, 4 the level is won.
TW_EXPORT int tw_key(int Id, int Key, int Joins) {
  TGame* g = Find(Id);
  if (!g || Key < 0 || Key > 0xFFFF) return 0;
  const tw::TPlayStep step = g->Play.Play(std::uint16_t(Key), Joins != 0);
  return (step.Move.Moved() ? 1 : 0) | (step.Move.Kind == tw::TMoveKind::Pushed ? 2 : 0) |
         (step.Wins() ? 4 : 0);
}
// Undo and redo take back, and make again, a whole gesture, as in the game.
TW_EXPORT int tw_undo(int Id) {
  TGame* g = Find(Id);
  return g && !g->Play.UndoGesture().empty() ? 1 : 0;
}
TW_EXPORT int tw_redo(int Id) {
  TGame* g = Find(Id);
  if (!g) return 0;
  const std::vector<tw::TPlayStep> steps = g->Play.RedoGesture();
  return steps.empty() ? 0 : 1 | (steps.back().Wins() ? 4 : 0);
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

// A click or a tap on a cell, as the game's mouse reads it: the keys of a walk to it or of the
// push of a box beside the player, one gesture; how many (then read them one by one), or -1
// when the cell asks for nothing.
TW_EXPORT int tw_click(int Id, int X, int Y) {
  const TGame* g = Find(Id);
  GestureKeys().clear();
  if (!g) return -1;
  const auto keys = tw::ClickKeys(g->Play.Board(), {X, Y});
  if (!keys) return -1;
  GestureKeys() = *keys;
  return int(keys->size());
}
TW_EXPORT int tw_gesture_key(int Index) {
  return Index >= 0 && std::size_t(Index) < GestureKeys().size() ? GestureKeys()[std::size_t(Index)]
                                                                 : 0;
}

// The levels unlocked: given back at the start from what the page kept, and asked for.
TW_EXPORT void tw_unlock(int Level) {
  Progress().Unlock(Level);
}
TW_EXPORT int tw_unlocked(int Level) {
  return Progress().IsUnlocked(Level) ? 1 : 0;
}
// Whether Text is the code of Level, exactly; if so the level is unlocked.
TW_EXPORT int tw_try_code(int Level, const char* Text, int Bytes) {
  if (!Text || Bytes < 0 || Bytes > 64) return 0;
  return Progress().TryCode(Level, std::string_view(Text, std::size_t(Bytes))) ? 1 : 0;
}
// A won level: the next one is unlocked; the level played next, or 0 when the last level was
// won (the game is won). Its code, to show, is left for tw_text_byte.
TW_EXPORT int tw_won(int Level) {
  const tw::TAfterWin after = Progress().Won(Level);
  Text() = after.Code;
  return after.GameWon ? 0 : after.Next;
}

// The two requests of a share, as the game makes them. The form's body, and the verdict read
// back: 1 accepted, 0 not; the status and the upload address are kept to be read.
namespace {
std::string& Text() {
  static std::string text;
  return text;
}
tw::TVerdict& LastVerdict() {
  static tw::TVerdict verdict;
  return verdict;
}
}  // namespace

// Writes the share form's body for the page to read with tw_text. Level 0 is a level not the
// game's, sent with its canonical text (Map).
TW_EXPORT int tw_share_form(int Level, int Moves, const char* Nick, int NickBytes,
                            const char* Email, int EmailBytes, const char* Map, int MapBytes) {
  if (!Nick || !Email || NickBytes < 0 || EmailBytes < 0 || NickBytes > 4096 || EmailBytes > 4096 ||
      Level < 0 || Level > 999 || Moves < 0 || Moves > 999999 || MapBytes < 0 ||
      MapBytes > kMaxMapBytes || (Level == 0) != (Map && MapBytes > 0)) {
    return 0;
  }
  char level[4], moves[7];
  std::snprintf(level, sizeof level, "%03d", Level);
  std::snprintf(moves, sizeof moves, "%06d", Moves);
  Text() = tw::VerdictRequestBody(
      level, moves, std::string_view(Nick, std::size_t(NickBytes)),
      std::string_view(Email, std::size_t(EmailBytes)),
      Level == 0 ? std::string_view(Map, std::size_t(MapBytes)) : std::string_view());
  return int(Text().size());
}
TW_EXPORT int tw_verdict(const char* Reply, int Bytes) {
  if (!Reply || Bytes < 0) return 0;
  LastVerdict() = tw::EvaluateVerdict(std::string_view(Reply, std::size_t(Bytes)));
  return LastVerdict().Accepted ? 1 : 0;
}
// What tw_verdict read: 0 the status, 1 the upload address, 2 a refusal's reason; copied for
// tw_text.
TW_EXPORT int tw_verdict_field(int Field) {
  const tw::TVerdict& v = LastVerdict();
  Text() = Field == 0 ? v.Status : Field == 1 ? v.UploadUrl : v.Reason;
  return int(Text().size());
}
// The text the last call left: its length, and a byte at a time.
TW_EXPORT int tw_text_byte_count() {
  return int(Text().size());
}
TW_EXPORT int tw_text_byte(int Index) {
  return Index >= 0 && std::size_t(Index) < Text().size()
             ? static_cast<unsigned char>(Text()[std::size_t(Index)])
             : 0;
}
