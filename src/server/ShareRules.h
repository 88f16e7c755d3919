// What the path-sharing service accepts: the share form of the first step, its checks, and the
// judge of an uploaded recording. Plain functions over values; the server only carries them.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "board/Board.h"
#include "progress/LevelCodes.h"
#include "sharing/EmailMask.h"
#include "sharing/SharedPath.h"

namespace tw::server {

inline constexpr std::size_t kMaxShareBody = 4096;
inline constexpr std::size_t kMaxNick = 32;
inline constexpr std::size_t kMaxEmail = 254;
inline constexpr std::size_t kMaxRecording = 64 * 1024;
inline constexpr int kMaxMoves = 999999;

struct TShareForm {
  std::string Level, Moves, Nick, Email;  // decoded, as the game typed them
  std::optional<std::string> Map = {};    // a level not the game's, shared as level 000
  bool operator==(const TShareForm&) const = default;
};

// The form's four fields and the optional map, each once, in any order; values decoded with the
// game's encoding. Nothing when the body is no such form; Error says why.
std::optional<TShareForm> ParseShareForm(std::string_view Body, std::string* Error = nullptr);
// The body the game sends for a form.
std::string FormatShareForm(const TShareForm& Form);

// The checks of a share: level 001-021 without a map, or 000 with a map the game's reader
// takes as one playable level; six or more digits of moves up to 999999, a nick of 1 to 32
// printable characters, an e-mail address the game's edit accepts or none.
// What passes is the shared path the form claims, still without its recording; a map comes back
// as its canonical text.
std::optional<TSharedPath> CheckShare(const TShareForm& Form, std::string* Reason);

// Whether Text is a level id as MapIdOfText writes it.
bool IsMapId(std::string_view Text);
// The board of a canonical map text (the game's reader's, centred as the game plays it).
TBoard MapBoard(std::string_view CanonicalMap);

// What one address may add in an hour: levels new to the service, and results on any level
// that is not the game's. Counted per server, from the clock given.
class TShareQuota {
 public:
  TShareQuota(int LevelsPerHour, int ResultsPerHour)
      : FLevelsPerHour(LevelsPerHour), FResultsPerHour(ResultsPerHour) {}
  // Why Address may not add a result now (NewLevel: and a level with it); empty when it may.
  std::string Refusal(const std::string& Address, bool NewLevel, std::int64_t NowMs);
  void Added(const std::string& Address, bool NewLevel, std::int64_t NowMs);

 private:
  struct TCount {
    int Levels = 0, Results = 0;
  };
  void Roll(std::int64_t NowMs);
  const int FLevelsPerHour, FResultsPerHour;
  std::mutex FMutex;
  std::int64_t FHour = -1;
  std::unordered_map<std::string, TCount> FCounts;
};
inline constexpr int kLevelsPerHour = 20;
inline constexpr int kMapResultsPerHour = 60;

struct TJudgement {
  bool Accepted = false;
  std::string Reason;  // why not, for the player
  int Moves = 0;
  int Pushes = 0;
};

// Replays a recording on a level's map with the rules of play: accepted when no byte is the
// completion key, every byte is a move, the last one wins, and the moves are those claimed.
TJudgement JudgeUpload(std::string_view MapText, std::span<const std::uint8_t> Recording,
                       int ClaimedMoves);
// The same on a board already read.
TJudgement JudgeUpload(const TBoard& Start, std::span<const std::uint8_t> Recording,
                       int ClaimedMoves);

}  // namespace tw::server
