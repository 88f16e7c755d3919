// What the path-sharing service accepts: the share form of the first step, its checks, and the
// judge of an uploaded recording. Plain functions over values; the server only carries them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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
  bool operator==(const TShareForm&) const = default;
};

// The form's four fields, each once, in any order; values decoded with the game's encoding.
// Nothing when the body is no such form; Error says why.
std::optional<TShareForm> ParseShareForm(std::string_view Body, std::string* Error = nullptr);
// The body the game sends for a form.
std::string FormatShareForm(const TShareForm& Form);

// The checks of a share: level 001-021, six or more digits of moves up to 999999, a nick of 1
// to 32 printable characters, an e-mail address the game's edit accepts or none.
// What passes is the shared path the form claims, still without its recording.
std::optional<TSharedPath> CheckShare(const TShareForm& Form, std::string* Reason);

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

}  // namespace tw::server
