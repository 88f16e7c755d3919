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
#include "flow/LevelProgress.h"
#include "play/Play.h"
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

// Cells as one number for the page: x + 64 * y.
int Packed(tw::TCellPos P) {
  return P.X + 64 * P.Y;
}

const tw::TLevelProgress& Codes() {
  static const tw::TLevelProgress progress;
  return progress;
}

std::vector<std::uint8_t>& WalkKeys() {
  static std::vector<std::uint8_t> keys;
  return keys;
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

// The shortest walk to a free cell, as the game's mouse finds it: how many keys (then read
// them one by one), or -1 when there is no way.
TW_EXPORT int tw_walk(int Id, int X, int Y) {
  const TGame* g = Find(Id);
  WalkKeys().clear();
  if (!g) return -1;
  const auto keys = tw::WalkPath(g->Play.Board(), {X, Y});
  if (!keys) return -1;
  WalkKeys() = *keys;
  return int(keys->size());
}
TW_EXPORT int tw_walk_key(int Index) {
  return Index >= 0 && std::size_t(Index) < WalkKeys().size() ? WalkKeys()[std::size_t(Index)] : 0;
}

// The code that opens a level, written into Out (at most Room bytes); its length.
TW_EXPORT int tw_code(int Level, char* Out, int Room) {
  const std::string& code = Codes().Code(Level);
  if (!Out || Room < int(code.size())) return 0;
  std::memcpy(Out, code.data(), code.size());
  return int(code.size());
}
// Whether Text is the code of Level, exactly.
TW_EXPORT int tw_try_code(int Level, const char* Text, int Bytes) {
  if (!Text || Bytes < 0 || Bytes > 64) return 0;
  tw::TLevelProgress progress;
  return progress.TryCode(Level, std::string_view(Text, std::size_t(Bytes))) ? 1 : 0;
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

// Writes the share form's body for the page to read with tw_text.
TW_EXPORT int tw_share_form(int Level, int Moves, const char* Nick, int NickBytes,
                            const char* Email, int EmailBytes) {
  if (!Nick || !Email || NickBytes < 0 || EmailBytes < 0 || NickBytes > 4096 || EmailBytes > 4096 ||
      Level < 1 || Level > 999 || Moves < 0 || Moves > 999999) {
    return 0;
  }
  char level[4], moves[7];
  std::snprintf(level, sizeof level, "%03d", Level);
  std::snprintf(moves, sizeof moves, "%06d", Moves);
  Text() = tw::VerdictRequestBody(level, moves, std::string_view(Nick, std::size_t(NickBytes)),
                                  std::string_view(Email, std::size_t(EmailBytes)));
  return int(Text().size());
}
TW_EXPORT int tw_verdict(const char* Reply, int Bytes) {
  if (!Reply || Bytes < 0) return 0;
  LastVerdict() = tw::EvaluateVerdict(std::string_view(Reply, std::size_t(Bytes)));
  return LastVerdict().Accepted ? 1 : 0;
}
// What tw_verdict read: 0 the status, 1 the upload address; copied for tw_text.
TW_EXPORT int tw_verdict_field(int Field) {
  Text() = Field == 0 ? LastVerdict().Status : LastVerdict().UploadUrl;
  return int(Text().size());
}
// The text the last call left, a byte at a time.
TW_EXPORT int tw_text_byte(int Index) {
  return Index >= 0 && std::size_t(Index) < Text().size()
             ? static_cast<unsigned char>(Text()[std::size_t(Index)])
             : 0;
}
